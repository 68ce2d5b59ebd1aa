#include "look/one_line.h"

#include <algorithm>

#include <QFontMetricsF>
#include <QString>

namespace OneLine {

QString flattened(const QString& text) {
    QString shown = text;
    std::replace_if(
        shown.begin(), shown.end(),
        [](QChar ch) {
            // Line and paragraph separators break a line as a line feed does.
            return ch.category() == QChar::Other_Control || ch == QChar::LineSeparator
                || ch == QChar::ParagraphSeparator;
        },
        QChar(u' '));
    return shown;
}

QString elided(
    const QString& text, const QFontMetricsF& metrics, qreal width, Qt::TextElideMode mode) {
    return metrics.elidedText(flattened(text), mode, std::max(width, 0.0));
}

} // namespace OneLine
