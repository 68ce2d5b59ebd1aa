/*
 * Walks from a popup towards the window it was opened from, through each popup's parent or, for
 * one without a parent, its focus proxy; the other functions use that walk to find or close one
 * window's popups.
 */
#include "look/popups.h"

#include <QApplication>
#include <QWidget>

namespace Popups {

bool opensFrom(const QWidget& popup, const QWidget& window) {
    const QWidget* from = &popup;
    while (from->windowType() == Qt::Popup) {
        const auto* opener = from->parentWidget() ? from->parentWidget() : from->focusProxy();
        // Stops at a popup with no opener, or one whose opener lies inside itself, so the walk
        // cannot loop.
        if (!opener || opener->window() == from)
            return false;
        from = opener->window();
    }
    return from == &window;
}

QWidget* openFrom(const QWidget& window) {
    auto* popup = QApplication::activePopupWidget();
    return popup && opensFrom(*popup, window) ? popup : nullptr;
}

void closeThoseOf(const QWidget& window) {
    while (auto* popup = openFrom(window)) {
        popup->close();
        // Still active after close() means it refused, so closing stops rather than looping
        // forever.
        if (QApplication::activePopupWidget() == popup)
            return;
    }
}

} // namespace Popups
