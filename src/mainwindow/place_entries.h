#pragma once

#include "appstate/nav.h"

class AppState;
class QMenu;

// Menu entries that every place menu (topic, group, item) shows alike.
namespace PlaceEntries {

// "Dodaj do ulubionych" or "Usuń z ulubionych", by whether the place is a favourite now.
void addFavorite(QMenu& menu, AppState& state, const Nav& place);
// "Kopiuj link": the place's deep link on the clipboard as plain text; nothing without a link.
void addCopyLink(QMenu& menu, const Nav& place);
// The place's statistics line, shown and not chosen.
void addStats(QMenu& menu, const AppState& state, const Nav& place);

} // namespace PlaceEntries
