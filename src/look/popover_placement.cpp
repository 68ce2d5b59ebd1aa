#include "look/popover_placement.h"

#include <algorithm>

#include <QScreen>
#include <QWidget>

namespace PopoverPlacement {
namespace {

// The start of a span of `length` kept inside [low, high] when it fits, else at `low`.
int clampedStart(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length + 1));
}

} // namespace

QPoint within(const QRect& anchor, QSize size, int gap, Align align, const QRect& window,
    const QRect& screen) {
    // The window bounds the popover where it can hold it, the screen otherwise.
    auto bounds = window;
    if (screen.isValid()) {
        if (const auto visible = window.intersected(screen); !visible.isEmpty())
            bounds = visible;
        if (size.width() > bounds.width()) {
            bounds.setLeft(screen.left());
            bounds.setRight(screen.right());
        }
        if (size.height() > bounds.height()) {
            bounds.setTop(screen.top());
            bounds.setBottom(screen.bottom());
        }
    }

    const int wantedX
        = align == Align::center ? anchor.center().x() - size.width() / 2 : anchor.left();
    const int x = clampedStart(wantedX, size.width(), bounds.left(), bounds.right());

    int y = anchor.bottom() + 1 + gap;
    if (y + size.height() - 1 > bounds.bottom()) {
        const int above = anchor.top() - gap - size.height();
        y = above >= bounds.top() ? above
                                  : clampedStart(y, size.height(), bounds.top(), bounds.bottom());
    }
    return {x, y};
}

QPoint below(const QWidget& anchor, QSize size, int gap, Align align) {
    const QRect anchorRect(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const auto* window = anchor.window();
    const QRect windowRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    const auto* screen = anchor.screen();
    return within(
        anchorRect, size, gap, align, windowRect, screen ? screen->availableGeometry() : QRect());
}

} // namespace PopoverPlacement
