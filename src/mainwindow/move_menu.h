#pragma once

class AppState;
class QMenu;
class QString;
struct ItemFolder;

// The destinations of "Przenieś do": every topic, then each of its groups as its path
// ("    Topic / Group / Subgroup"), in stored order. Names are shown as they stand, on one line;
// a long one ends in "…" (a path keeps both ends), so the menu stays one narrow column.
namespace MoveMenu {

// Choosing a destination files the item there, its current place included.
void addItemTargets(QMenu& menu, AppState& state, const ItemFolder& item);
// Choosing a destination moves the group with everything below it. Each topic's top level is
// marked as such; the group itself is left out, and its own subtree and its current place are
// shown disabled. A group that cannot be found gets every entry, all disabled.
void addGroupTargets(QMenu& menu, AppState& state, const QString& groupId);

} // namespace MoveMenu
