#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popover or drop-down opens: under its anchor, and kept inside the anchor's window
// (inside the screen where the window is too small for it). It opens above the anchor when
// there is no room below; when neither side has room it keeps to the window's edge.
namespace PopoverPlacement {

enum class Align { left, center };

// The top-left corner, in screen coordinates, of a popover of `size` for the anchor.
QPoint below(const QWidget& anchor, QSize size, int gap, Align align = Align::left);

// The same worked out from rectangles in screen coordinates: the anchor's, its window's and
// the free area of its screen.
QPoint within(const QRect& anchor, QSize size, int gap, Align align, const QRect& window,
    const QRect& screen);

} // namespace PopoverPlacement
