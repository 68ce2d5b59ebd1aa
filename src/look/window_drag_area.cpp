#include "look/window_drag_area.h"

#include <QMouseEvent>
#include <QWindow>

WindowDragArea::WindowDragArea(QWidget* parent)
    : QWidget(parent) {
}

void WindowDragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager runs the move; nothing happens while there is no native window.
    if (auto* handle = window()->windowHandle())
        handle->startSystemMove();
    event->accept();
}
