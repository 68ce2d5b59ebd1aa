#include "look/keyboard_hand_back.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "look/window_placement.h"

namespace {

// Windows the user types into: dialogs, sheets and secondary windows, not menus, tooltips or
// floating panels.
bool takesKeyboard(const QWidget& widget) {
    const auto type = widget.windowType();
    return type == Qt::Window || type == Qt::Dialog || type == Qt::Sheet;
}

// Whether the window is one the modal dialog opened over, which it keeps input from.
bool opensOver(const QWidget& modal, const QWindow& window) {
    for (auto* over = modal.parentWidget(); over; over = over->parentWidget()) {
        if (over->window()->windowHandle() == &window)
            return true;
    }
    return false;
}

void giveBack(const QWidget& closed) {
    auto* next = QApplication::activeModalWidget();
    if (!next || next == &closed)
        next = WindowPlacement::windowUnder(closed);
    if (next && next->isVisible())
        next->activateWindow();
}

} // namespace

KeyboardHandBack::KeyboardHandBack(QApplication& app)
    : QObject(&app) {
    app.installEventFilter(this);
    connect(&app, &QGuiApplication::focusWindowChanged, this, &keepWithModalDialog);
}

bool KeyboardHandBack::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Hide || event->spontaneous() || !watched->isWidgetType())
        return false;
    const auto& closed = *static_cast<QWidget*>(watched);
    // Only the window that had the keyboard passes it on; one closed behind it leaves it where
    // it is.
    if (takesKeyboard(closed) && closed.windowHandle()
        && QGuiApplication::focusWindow() == closed.windowHandle())
        giveBack(closed);
    return false;
}

void KeyboardHandBack::keepWithModalDialog(QWindow* focus) {
    auto* modal = QApplication::activeModalWidget();
    if (focus && modal && modal->isVisible() && opensOver(*modal, *focus))
        modal->activateWindow();
}
