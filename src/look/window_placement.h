#pragma once

#include <QMargins>
#include <QRect>

// Where a top-level window goes when the window manager frames it anew (a manager started
// after the window was shown, one that replaces another): the window with its frame kept inside
// the screen's free area. A window follows its frame with an X11FrameChanges on its handle and
// calls this with each room it tells.
namespace WindowPlacement {

// The window's geometry (without the frame, in screen coordinates) once its `frame` must fit in
// `available`: as large as it was where the area holds it, else the area's size; moved no
// further than needed to bring the frame inside.
QRect keptInside(const QRect& window, const QMargins& frame, const QRect& available);

} // namespace WindowPlacement
