/*
 * Places the application's top-level windows. It finds the shown main window and the window a new
 * one opens over, centres a window there, and pulls its framed rectangle into the screen's free
 * area through keptInside.
 */
#include "look/window_placement.h"

#include <algorithm>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace WindowPlacement {

QWidget* mainWindow() {
    const auto windows = QApplication::topLevelWidgets();
    for (auto* window : windows) {
        if (qobject_cast<QMainWindow*>(window) && window->isVisible())
            return window;
    }
    return nullptr;
}

QWidget* windowUnder(const QWidget& window) {
    auto* under = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (!under || !under->isVisible())
        under = mainWindow();
    return under != &window ? under : nullptr;
}

void bringForward(QWidget& window) {
    // Clears only the minimised bit, so a maximised or full-screen state survives.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void centreOverWindowUnder(QWidget& window, const QMargins& frame) {
    const auto* under = windowUnder(window);
    const auto* screen = under ? under->screen() : window.screen();
    const auto free = screen ? screen->availableGeometry() : QRect();
    // The frame is added before centring, so the framed box rather than the bare window sits on
    // the centre.
    QRect framed(QPoint(), window.size().grownBy(frame));
    framed.moveCenter(under ? under->frameGeometry().center() : free.center());
    auto placed = framed.marginsRemoved(frame);
    if (!free.isEmpty())
        placed = keptInside(placed, frame, free);
    // The window itself goes there, the manager's frame round it. Its size stays the layout's.
    const bool resized = window.testAttribute(Qt::WA_Resized);
    window.setGeometry(placed);
    // setGeometry sets the resized flag; putting back its earlier value leaves the window as
    // resized or unresized as it was before placing.
    window.setAttribute(Qt::WA_Resized, resized);
}

QRect keptInside(const QRect& window, const QMargins& frame, const QRect& available) {
    const auto room = available.marginsRemoved(frame).size();
    auto framed = window.marginsAdded(frame);
    // Each dimension shrinks only where the room is smaller, and the move then clamps the box: a
    // frame 400 wide at left 1700, in an area from 0 to 1919, moves to 1520.
    framed.setSize(window.size().boundedTo(room).grownBy(frame));
    // Its left and top edges kept where they are, unless the far edge would leave the area.
    framed.moveTo(
        std::max(available.left(), std::min(framed.left(), available.right() - framed.width() + 1)),
        std::max(
            available.top(), std::min(framed.top(), available.bottom() - framed.height() + 1)));
    return framed.marginsRemoved(frame);
}

} // namespace WindowPlacement
