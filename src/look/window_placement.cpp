#include "look/window_placement.h"

#include <QApplication>
#include <QMainWindow>
#include <QRect>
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

void centreOverWindowUnder(QWidget& window, const QMargins& frame) {
    const auto* under = windowUnder(window);
    const auto* screen = under ? under->screen() : window.screen();
    const auto free = screen ? screen->availableGeometry() : QRect();
    QRect framed(QPoint(), window.size().grownBy(frame));
    framed.moveCenter(under ? under->frameGeometry().center() : free.center());
    if (!free.isEmpty()) {
        framed.moveRight(std::min(framed.right(), free.right()));
        framed.moveBottom(std::min(framed.bottom(), free.bottom()));
        framed.moveLeft(std::max(framed.left(), free.left()));
        framed.moveTop(std::max(framed.top(), free.top()));
    }
    // The window itself goes there, the manager's frame round it. Its size stays the layout's.
    const bool resized = window.testAttribute(Qt::WA_Resized);
    window.setGeometry(framed.marginsRemoved(frame));
    window.setAttribute(Qt::WA_Resized, resized);
}

} // namespace WindowPlacement
