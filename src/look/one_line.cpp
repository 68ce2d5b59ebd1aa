/*
 * Turns a text into one that fits a single line: flattened() swaps control characters and line or
 * paragraph separators for spaces one for one, so the length never changes. Both elided()
 * overloads flatten first and then cut with the font metrics, so a kept part's positions hold for
 * the original and the flattened text alike.
 */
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
    // A negative width is taken as zero.
    return metrics.elidedText(flattened(text), mode, std::max(width, 0.0));
}

QString elided(const QString& text, const QFontMetricsF& metrics, qreal width, KeptPart kept) {
    const auto shown = flattened(text);
    width = std::max(width, 0.0);
    // A kept part that is empty or falls outside the text, or a text that fits whole, falls back
    // to plain right elision.
    if (kept.isEmpty() || kept.from < 0 || kept.from + kept.length > shown.size()
        || metrics.horizontalAdvance(shown) <= width)
        return metrics.elidedText(shown, Qt::ElideRight, width);
    const auto head = shown.left(kept.from);
    const auto part = shown.mid(kept.from, kept.length);
    const auto tail = shown.mid(kept.from + kept.length);
    const qreal headWidth = metrics.horizontalAdvance(head);
    const qreal partWidth = metrics.horizontalAdvance(part);
    // Example: width 200, head 60, part 80: the tail gets the 60 left over and is cut at its right
    // end.
    if (headWidth + partWidth <= width)
        return head + part
            + metrics.elidedText(tail, Qt::ElideRight, width - headWidth - partWidth);
    // The head keeps a share of the line, so that what the text is stays readable too.
    constexpr qreal kHeadShare = 1.0 / 3;
    // The ellipsis standing for the cut tail is measured off first, so head and part share what
    // remains.
    const auto more = tail.isEmpty() ? QString() : QStringLiteral("…");
    const qreal room = width - metrics.horizontalAdvance(more);
    // The head gets what the part leaves, but no less than a third of the room unless it is
    // narrower itself; e.g. room 150, part 140, head 90 gives the head max(10, min(90, 50)) = 50.
    const auto shownHead = metrics.elidedText(
        head, Qt::ElideRight, std::max(room - partWidth, std::min(headWidth, room * kHeadShare)));
    // The part then takes whatever the shortened head left and is cut in its middle.
    const auto shownPart = metrics.elidedText(
        part, Qt::ElideMiddle, std::max(room - metrics.horizontalAdvance(shownHead), 0.0));
    return shownHead + shownPart + more;
}

} // namespace OneLine
