/*
 * Checks TranscriptWrap's line breaking by properties, not by fixed output. For several texts at
 * three widths, the spans from lines must follow each other and cover the whole text. Each painted
 * line must fit the column unless it is a single grapheme. Spaced text must break only after a
 * space, and no line may start with a CJK comma or full stop. A second test checks that
 * MeasuredText::lineCount, built once per text, gives as many lines as lines() at every width
 * tried.
 */
#include <gtest/gtest.h>

#include <cmath>

#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include "itempage/transcript_wrap.h"
#include "itempage/unspaced_text.h"
#include "support/snapshot.h"

namespace {

// What a painted line shows: its text without the spaces the wrapping leaves at its end.
QStringView shown(const QString& text, const TranscriptWrap::Span& span) {
    // The span's from and length cut the line out of the text. Trailing whitespace is then
    // chopped, so a line that ends at the space where it broke is measured without that space's
    // width.
    auto line = QStringView(text).mid(span.from, span.length);
    while (!line.isEmpty() && line.back().isSpace())
        line.chop(1);
    return line;
}

// A string is one grapheme when the first boundary after its start is its end. For example, "👍🏽"
// is two code points and four UTF-16 units, yet its first boundary is at 4, its size.
bool isOneGrapheme(QStringView text) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    return graphemes.toNextBoundary() == text.size();
}

TEST(TranscriptWrap, LinesFitTheColumnAndBreakWhereTheyMay) {
    Snapshot::useTheme();
    const auto chinese = UnspacedText::chinese();
    const auto japanese = UnspacedText::japanese();
    const auto link = UnspacedText::link();
    const auto emoji
        = QStringLiteral("👍🏽").repeated(60); // two code points, one grapheme each
    const struct {
        const char* name;
        QString text;
        bool breaksAtSpaces; // spaced text: every line ends at a space
    } cases[] = {
        {"spaced",
            QStringLiteral("Dzień dobry, dzwonię w sprawie koszyka w sklepie, bo klient "
                           "nie widzi kosztu dostawy przed płatnością."),
            true},
        {"Chinese without spaces", chinese.repeated(4), false},
        {"Japanese without spaces", japanese.repeated(4), false},
        {"a 3,000-character link", QStringLiteral("Zobacz ") + link + QStringLiteral(" teraz"),
            false},
        {"emoji with skin tones", emoji, false},
        {"empty", QString(), true},
    };
    for (const auto& c : cases) {
        for (const qreal width : {150.0, 300.0, 700.0}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(width)));
            const auto lines = TranscriptWrap::lines(c.text, width);
            // Even the empty text must give one line, a span of length 0, so that next stays 0 and
            // matches the empty text's size in the check after the loop.
            ASSERT_FALSE(lines.isEmpty());
            qsizetype next = 0;
            qreal total = 0;
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const auto& span = lines[i];
                // next carries the end of the previous span, so each span must begin exactly where
                // the last one stopped: no gaps and no overlaps.
                EXPECT_EQ(span.from, next) << "the lines follow each other, line " << i;
                next = span.from + span.length;
                const auto line = shown(c.text, span);
                const auto advance = TranscriptWrap::metrics().horizontalAdvance(line.toString());
                total += advance;
                SCOPED_TRACE("line " + std::to_string(i) + ": " + line.toString().toStdString());
                // A single grapheme wider than the column cannot be split, so only lines longer
                // than one grapheme are held to the width, with half a pixel of slack.
                if (!isOneGrapheme(line)) {
                    EXPECT_LE(advance, width + 0.5);
                }
                // The last line ends at the end of the text, so only the inner lines are checked;
                // next - 1 is the last character of this span.
                if (c.breaksAtSpaces && i + 1 < lines.size()) {
                    EXPECT_TRUE(c.text.at(next - 1).isSpace());
                }
                // No line starts with a closing mark of CJK text.
                if (!line.isEmpty()) {
                    EXPECT_FALSE(QStringLiteral("，。、").contains(line.front()));
                }
            }
            EXPECT_EQ(next, c.text.size()) << "the lines hold the whole text";
            // Runs without spaces fill their lines: no more of them than the text needs, give
            // or take the places where a line may not end.
            if (!c.breaksAtSpaces) {
                // Worked bound: at width 300 with a total painted width of 1000, ceil(1000 / 300)
                // is 4, times 1.25 is 5, plus 1 allows at most 6 lines.
                EXPECT_LE(lines.size(), std::ceil(total / width) * 1.25 + 1);
            }
        }
    }
}

TEST(TranscriptWrap, MeasuredTextCountsTheLinesThatLinesGivesAtEveryWidth) {
    Snapshot::useTheme();
    const QString texts[] = {
        QStringLiteral("Dzień dobry, dzwonię w sprawie koszyka w sklepie, bo klient nie widzi "
                       "kosztu dostawy przed płatnością."),
        QStringLiteral("  spacje na początku,   kilka naraz i na końcu  "),
        QStringLiteral("Zobacz ") + UnspacedText::link() + QStringLiteral(" teraz"),
        UnspacedText::chinese().repeated(3),
        QStringLiteral("Krótko."),
        QString(),
    };
    for (const auto& text : texts) {
        const TranscriptWrap::MeasuredText measured(text);
        // The widths range from narrower than a short word to far wider than any of these texts,
        // and include a fractional width, so both functions are compared across very different
        // numbers of lines.
        for (const qreal width : {40.0, 77.5, 150.0, 300.0, 381.0, 640.0, 5000.0})
            EXPECT_EQ(measured.lineCount(width), TranscriptWrap::lines(text, width).size())
                << text.left(30).toStdString() << " at " << width;
    }
}

} // namespace
