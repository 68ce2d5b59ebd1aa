#pragma once

#include <QList>
#include <QString>

class QFont;
class QFontMetricsF;

// How the text of a transcript line breaks into the lines it is painted on.
namespace TranscriptWrap {

constexpr int textSize = 17;

// The transcript's text font and its metrics.
const QFont& font();
const QFontMetricsF& metrics();

// A stretch of the text on one painted line.
struct Span {
    qsizetype from = 0;
    qsizetype length = 0;
    bool operator==(const Span&) const = default;
};

// Greedy wrapping at spaces into lines at most `width` wide. A word wider than that is cut into
// pieces that fit, at the last place the line-breaking rules allow (between CJK characters,
// after a hyphen), else between graphemes. Linear in the text's length, whatever its words.
QList<Span> lines(const QString& text, qreal width);

// A text whose words are measured once, so that its lines are counted at any width without
// measuring it again: layouts ask a long transcript's height at several widths.
class MeasuredText {
public:
    explicit MeasuredText(const QString& text);

    // As many as `lines` gives at that width.
    qsizetype lineCount(qreal width) const;

private:
    struct Word {
        qreal advance = 0;
        qreal spaceAfter = 0;
    };

    QString m_text;
    QList<Word> m_words;
    qreal m_widest = 0;
};

} // namespace TranscriptWrap
