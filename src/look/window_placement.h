#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

// Where the application's own windows go: over the window they belong to when they open, and
// kept inside the screen's free area with the manager's frame round them, also when a manager
// frames them anew later (one started after the window was shown, one that replaces another:
// the window follows its frame with an X11FrameChanges on its handle).
namespace WindowPlacement {

// The application's main window, shown; null while there is none.
QWidget* mainWindow();

// The window another opens over: its parent's while that is shown, else the main window; null
// when neither is (or for the main window itself).
QWidget* windowUnder(const QWidget& window);

// Brings the window before the user's eyes: out of the taskbar when minimised, shown, in front,
// with the keyboard (or with the dialog that it holds open).
void bringForward(QWidget& window);

// Centres the window over the one beneath it (over the screen when there is none), moved inside
// the screen's free area together with the manager's frame round it. Its size stays the one its
// layout gave it where the area holds it.
void centreOverWindowUnder(QWidget& window, const QMargins& frame = {});

// The window's geometry (without the frame, in screen coordinates) once its `frame` must fit in
// `available`: as large as it was where the area holds it, else the area's size; moved no
// further than needed to bring the frame inside.
QRect keptInside(const QRect& window, const QMargins& frame, const QRect& available);

} // namespace WindowPlacement
