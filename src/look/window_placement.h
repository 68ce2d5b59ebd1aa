#pragma once

#include <QMargins>

class QWidget;

// Where the application's own windows open: over the window they belong to, on the screen.
namespace WindowPlacement {

// The application's main window, shown; null while there is none.
QWidget* mainWindow();

// The window another opens over: its parent's while that is shown, else the main window; null
// when neither is (or for the main window itself).
QWidget* windowUnder(const QWidget& window);

// Centres the window over the one beneath it (over the screen when there is none), moved inside
// the screen's free area together with the manager's frame round it. Its size stays the one its
// layout gave it.
void centreOverWindowUnder(QWidget& window, const QMargins& frame = {});

} // namespace WindowPlacement
