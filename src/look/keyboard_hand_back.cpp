#include "look/keyboard_hand_back.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include "look/popups.h"
#include "look/window_placement.h"
#include "platform/x11_windows.h"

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

// Whether typing reaches no window now: the X input focus reverts to none when the window that
// has it closes. The toolkit's focus window cannot tell: it names a list of the window that holds
// the keyboard instead, and lags behind a window that closes before its focus-in has been
// handled (a click on a message that is not active yet raises it and closes it). A window closed
// while another one, of this program or any other, has the keyboard leaves it there. Other
// display servers hand the keyboard on themselves.
bool typingReachesNoWindow() {
    return X11Windows::inputFocus() == 0;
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
    if (!takesKeyboard(closed) || !closed.windowHandle())
        return false;
    // A window's lists and menus go with it: a panel confirmed from its name's completion list
    // closes before the list does. While one is open the toolkit ignores which window gets the
    // keyboard, and shortcuts would reach no window.
    Popups::closeThoseOf(closed);
    if (typingReachesNoWindow())
        giveBack(closed);
    return false;
}

void KeyboardHandBack::keepWithModalDialog(QWindow* focus) {
    auto* modal = QApplication::activeModalWidget();
    if (focus && modal && modal->isVisible() && opensOver(*modal, *focus))
        modal->activateWindow();
}
