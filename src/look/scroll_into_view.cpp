/*
 * Finds the nearest QScrollArea among the widget's ancestors and scrolls it so that the asked
 * rectangle, or the whole widget, comes into view; widgets outside any scroll area's content are
 * left alone.
 */
#include "look/scroll_into_view.h"

#include <QScrollArea>

void scrollIntoView(QWidget* widget, const QRect& area) {
    QScrollArea* page = nullptr;
    for (auto* parent = widget->parentWidget(); parent && !page; parent = parent->parentWidget())
        page = qobject_cast<QScrollArea*>(parent);
    if (!page || !page->widget() || !page->widget()->isAncestorOf(widget))
        return;
    const auto shown = area.isNull() ? widget->rect() : area;
    const auto center = widget->mapTo(page->widget(), shown.center());
    // The margins are half the size plus one around the centre, so the whole rectangle fits when
    // the viewport allows it; for example, an area 100 by 40 gives margins of 51 and 21.
    page->ensureVisible(center.x(), center.y(), shown.width() / 2 + 1, shown.height() / 2 + 1);
}
