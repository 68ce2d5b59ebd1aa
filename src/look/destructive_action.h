#pragma once

class QAction;

// Menu entries that remove something ("Przenieś do Kosza") are drawn in the destructive
// colour, as the design's menus draw an entry of the destructive role. The app's style
// (AppStyle) reads the mark when it draws a menu.
namespace DestructiveAction {

void mark(QAction& action);
bool isMarked(const QAction& action);

} // namespace DestructiveAction
