#pragma once

#include <functional>

class AppState;
class QMainWindow;
class Updater;

// The window's menu bar: checking for updates, settings, quitting, and the commands that work
// on any page (a new note, adding material, pasting, asking), each with its shortcut. It follows
// the interface language.
namespace AppMenus {

void install(QMainWindow& window, AppState& state, Updater& updater,
    const std::function<void()>& openSettings);

} // namespace AppMenus
