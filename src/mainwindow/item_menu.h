#pragma once

class AppState;
class QMenu;
struct SessionItem;

// The one menu of actions on an item, wherever items are listed. Entries follow the item as
// it is when the menu is built; each action looks the item up again when chosen, so an item
// that changed or left the library meanwhile is acted on as it is now, or not at all.
namespace ItemMenu {

void addEntries(QMenu& menu, AppState& state, const SessionItem& item);

} // namespace ItemMenu
