#include "itempage/transcript_wrap.h"

#include <QFontMetricsF>
#include <QHash>
#include <QTextBoundaryFinder>

#include "look/theme.h"

namespace TranscriptWrap {

namespace {

constexpr qsizetype kRememberedPiece = 32; // longer words are measured piece by piece
constexpr qsizetype kRememberedPieces = 100'000; // then the table starts afresh

// The advance of a short piece of text, measured once: the words of a conversation, and the
// characters of a script written without spaces, repeat, so a long transcript is measured
// without shaping every line again for every width.
qreal pieceAdvance(QStringView piece) {
    if (piece.size() == 1) {
        // Most looked up, in scripts written without spaces: found without making a string.
        static QHash<char16_t, qreal> characters;
        const auto c = piece.front().unicode();
        if (const auto found = characters.constFind(c); found != characters.constEnd())
            return *found;
        return *characters.insert(c, metrics().horizontalAdvance(piece.front()));
    }
    static QHash<QString, qreal> advances;
    const auto key = piece.toString();
    if (const auto found = advances.constFind(key); found != advances.constEnd())
        return *found;
    if (advances.size() >= kRememberedPieces)
        advances.clear();
    return *advances.insert(key, metrics().horizontalAdvance(key));
}

// A place where a word may be cut: after a grapheme, with the word's advance up to there, and
// whether the line-breaking rules let a line end there or only a forced cut does.
struct Cut {
    qsizetype end = 0;
    qreal advance = 0;
    bool breakable = false;
};

// Every cut of a word, measured in one pass: the stretches between the places where a line may
// end, and inside a stretch of more than one character its graphemes.
QList<Cut> cutsOf(QStringView word) {
    QList<Cut> cuts;
    cuts.reserve(word.size());
    qreal advance = 0;
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, word.data(), word.size());
    qsizetype from = 0;
    for (auto end = breaks.toNextBoundary(); end > 0; end = breaks.toNextBoundary()) {
        const auto stretch = word.mid(from, end - from);
        if (stretch.size() == 1) {
            advance += pieceAdvance(stretch);
            cuts.append({end, advance, true});
        } else {
            QTextBoundaryFinder graphemes(
                QTextBoundaryFinder::Grapheme, stretch.data(), stretch.size());
            qsizetype start = 0;
            for (auto next = graphemes.toNextBoundary(); next > 0;
                 next = graphemes.toNextBoundary()) {
                advance += pieceAdvance(stretch.mid(start, next - start));
                cuts.append({from + next, advance, next == stretch.size()});
                start = next;
            }
        }
        from = end;
    }
    return cuts;
}

bool isSpace(QChar c) {
    return c == u' ' || c == u'\n' || c == u'\t';
}

// A word of a text and the spaces after it, from `from`.
struct WordAt {
    qsizetype start = 0;
    qsizetype end = 0; // of the word
    qsizetype next = 0; // after its spaces
};

WordAt wordAt(const QString& text, qsizetype from) {
    auto end = from;
    while (end < text.size() && !isSpace(text.at(end)))
        ++end;
    auto next = end;
    while (next < text.size() && isSpace(text.at(next)))
        ++next;
    return {from, end, next};
}

} // namespace

const QFont& font() {
    static const QFont font = Theme::text(textSize);
    return font;
}

const QFontMetricsF& metrics() {
    static const QFontMetricsF metrics(font());
    return metrics;
}

QList<Span> lines(const QString& text, qreal width) {
    QList<Span> lines;
    const qreal space = pieceAdvance(u" ");
    qsizetype lineStart = 0;
    qreal lineWidth = 0;
    qsizetype i = 0;
    const auto n = text.size();
    while (i < n) {
        const auto found = wordAt(text, i);
        const auto j = found.end;
        const auto k = found.next;
        const auto word = QStringView(text).mid(i, j - i);
        QList<Cut> cuts;
        if (word.size() > kRememberedPiece)
            cuts = cutsOf(word);
        qreal advance = cuts.isEmpty() ? pieceAdvance(word) : cuts.last().advance;
        if (lineWidth > 0 && lineWidth + advance > width) {
            lines.append({lineStart, i - lineStart});
            lineStart = i;
            lineWidth = 0;
        }
        if (advance > width && word.size() > 1) {
            if (cuts.isEmpty()) {
                cuts = cutsOf(word);
                advance = cuts.last().advance; // the pieces add up to this
            }
            // Each cut is looked at about once: the pieces are found in one walk over the word.
            qreal pieceStart = 0;
            qsizetype next = 0; // the first cut after the piece's start
            while (advance - pieceStart > width) {
                qsizetype fits = -1;
                qsizetype breakable = -1;
                for (; cuts[next].advance - pieceStart <= width; ++next) {
                    fits = next;
                    if (cuts[next].breakable)
                        breakable = next;
                }
                // A grapheme wider than the column stands alone.
                const auto at = breakable >= 0 ? breakable : fits >= 0 ? fits : next;
                lines.append({lineStart, i + cuts[at].end - lineStart});
                lineStart = i + cuts[at].end;
                pieceStart = cuts[at].advance;
                next = at + 1;
            }
            advance -= pieceStart;
        }
        lineWidth += advance + space * (k - j);
        i = k;
    }
    lines.append({lineStart, n - lineStart});
    return lines;
}

MeasuredText::MeasuredText(const QString& text)
    : m_text(text) {
    const qreal space = pieceAdvance(u" ");
    for (qsizetype i = 0; i < text.size();) {
        const auto word = wordAt(text, i);
        const auto piece = QStringView(text).mid(word.start, word.end - word.start);
        const auto advance
            = piece.size() > kRememberedPiece ? cutsOf(piece).last().advance : pieceAdvance(piece);
        m_words.append({advance, space * (word.next - word.end)});
        m_widest = std::max(m_widest, advance);
        i = word.next;
    }
}

qsizetype MeasuredText::lineCount(qreal width) const {
    // A word wider than the line is cut into pieces: only `lines` knows where.
    if (m_widest > width)
        return lines(m_text, width).size();
    qsizetype count = 1;
    qreal lineWidth = 0;
    for (const auto& word : m_words) {
        if (lineWidth > 0 && lineWidth + word.advance > width) {
            ++count;
            lineWidth = 0;
        }
        lineWidth += word.advance + word.spaceAfter;
    }
    return count;
}

} // namespace TranscriptWrap
