/*
 * Checks FoldedText. Folding drops case and diacritics the same way in every locale, expands ß and
 * ẞ to "ss", removes combining marks and keeps Hangul syllables whole. indexOf finds a folded
 * query only at whole code units. originalPosition maps an offset in the folded text back to the
 * unfolded string.
 */
#include <gtest/gtest.h>

#include "library/text_folding.h"

namespace {

// Returns the offset within the folded text, or -1 when the query is absent.
qsizetype find(const QString& text, const QString& query) {
    return FoldedText(text).indexOf(FoldedText(query));
}

// A double space in the query does not match a single one, so spaces are not merged. Folding works
// both ways, so "lodz" finds "łódź" and the reverse.
TEST(TextFolding, IgnoresCaseAndDiacriticsTheSameInEveryLocale) {
    const struct {
        const char* text;
        const char* query;
        bool found;
    } cases[] = {
        {"Spotkanie w ŁODZI", "lodzi", true},
        {"Łódź", "łódź", true},
        {"Smørrebrød", "smorrebrod", true},
        {"Đakovo", "dakovo", true},
        {"Straße", "strasse", true},
        {"STRASSE", "straße", true},
        {"GROẞE", "grosse", true},
        {"Zażółć gęślą jaźń", "ZAZOLC GESLA JAZN", true},
        {"cafe\xcc\x81", "café", true}, // written with a combining accent
        {"café", "cafe\xcc\x81", true},
        {"\xe2\x84\xab"
         "ngstr\xc3\xb6m",
            "angstrom", true}, // the Ångström sign
        {"ΣΟΦΊΑ", "σοφια", true},
        {"Привет, МИР", "мир", true},
        {"한국어", "한", true},
        {"한국어", "하", false}, // Hangul syllables are not taken apart
        {"lodz", "łódź", true},
        {"plain text", "plain  text", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(find(QString::fromUtf8(c.text), QString::fromUtf8(c.query)) >= 0, c.found)
            << c.text << " / " << c.query;
}

// "aßb" folds to "assb". Folded offsets 1 and 2 both map to 1, where the ß starts, and offset 4,
// the end, maps to the original end 3.
TEST(TextFolding, PositionsLeadBackToTheOriginal) {
    const auto expanded = QStringLiteral("aßb");
    const FoldedText folded(expanded);
    EXPECT_EQ(folded.text(), QStringLiteral("assb"));
    EXPECT_EQ(folded.originalPosition(1), 1);
    EXPECT_EQ(folded.originalPosition(2), 1) << "the second s is still the ß";
    EXPECT_EQ(folded.originalPosition(3), 2);
    EXPECT_EQ(folded.originalPosition(4), 3);
    EXPECT_EQ(FoldedText(QStringLiteral("ßxßßẞ")).text(), QStringLiteral("ssxssssss"));

    const auto combined = QStringLiteral("e\u0301x");
    const FoldedText dropped(combined);
    EXPECT_EQ(dropped.text(), QStringLiteral("ex"));
    EXPECT_EQ(dropped.originalPosition(1), 2) << "the accent belongs to the e before it";
    // Letters that fold one to one keep their offsets: offset 2 in "Łąka" is still 2.
    EXPECT_EQ(FoldedText(QStringLiteral("Łąka")).originalPosition(2), 2);
}

TEST(TextFolding, FindsOnlyWholeCodeUnitsInEitherWidth) {
    // In UTF-16 (little endian) the bytes of U+3100 U+3004 U+0004 hold those of "ба" one byte
    // off; that is no occurrence.
    const auto offset = QStringView(u"\u3100\u3004\u0004").toString();
    EXPECT_EQ(find(offset, QStringLiteral("ба")), -1);
    // After three code units of the offset text, the real "ба" is found at 3.
    EXPECT_EQ(find(offset + QStringLiteral("ба"), QStringLiteral("ба")), 3);
    // The result is in code units: six Cyrillic letters and a space put "abc" at 7.
    EXPECT_EQ(find(QStringLiteral("Привет abc"), QStringLiteral("ABC")), 7);
    EXPECT_EQ(find(QStringLiteral("plain abc"), QStringLiteral("абв")), -1);
    // An empty query matches nowhere (-1 rather than 0), and an empty text holds nothing.
    EXPECT_EQ(find(QStringLiteral("abc"), QString()), -1);
    EXPECT_EQ(find(QString(), QStringLiteral("a")), -1);
}

} // namespace
