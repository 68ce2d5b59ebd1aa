#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a popover or drop-down opens: under its anchor, and kept inside the anchor's window
// (inside the screen's free area where the window is too small for it). It opens above the
// anchor when there is no room below; when neither side has room it keeps to the edge.
namespace PopoverPlacement {

enum class Align { left, center };

// Places `popover` for the anchor now, and again whenever its size changes or it is shown, so
// a popover that grows or shrinks while open (a search, a reload) stays beside its anchor and
// inside the screen. Called again for a popover that follows already, it follows the new anchor.
// Once the anchor is hidden or gone, the popover keeps to where the anchor was last seen.
void follow(QWidget& popover, QWidget& anchor, int gap, Align align = Align::left);

// The tallest `popover` may grow and still open beside its anchor, on the side with more room:
// inside the anchor's window where the window has room for the popover's smallest form, else
// inside the screen's free area; for a popover that follows no anchor, the free height of its
// screen. A taller list scrolls.
int room(const QWidget& popover);

// The top-left corner, in screen coordinates, of a popover of `size` for the anchor, worked out
// from rectangles in screen coordinates: the anchor's, its window's and the free area of its
// screen.
QPoint within(const QRect& anchor, QSize size, int gap, Align align, const QRect& window,
    const QRect& screen);

// The same worked out from rectangles in screen coordinates, for a popover whose smallest form
// is `smallest` high.
int roomWithin(
    const QRect& anchor, int gap, const QRect& window, const QRect& screen, int smallest);

} // namespace PopoverPlacement
