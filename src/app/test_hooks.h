#pragma once

#include <functional>

#include <QString>

class AppState;
struct Nav;

// Scripted scenarios for developers, each turned on by one environment variable whose name
// begins with "TWF_" (the README's developer section lists them). Nothing else turns them on;
// with none set the application is untouched. Each scenario reaches the state through a
// context object, so it does nothing once the state is gone.
namespace TestHooks {

// "TWF_MIXTEST": mixes the folder's two tracks at once and ends the process; true when it ran,
// and then no other scenario may be scheduled.
bool runMixTest();

// Schedules every scenario whose variable is set that needs no window.
void schedule(AppState& state);

// Runs `run` on the state's thread `milliseconds` after now, but not before the first listing
// of the library has arrived (start-up lists it in the background): every scenario reads or
// changes the library, so each starts this way.
void afterLoad(AppState& state, int milliseconds, std::function<void()> run);

// Ends the process with `status` once the event loop turns (also when it does not run yet).
void endProcess(int status);

// The page as the window-picture line prints it: home, inbox, trash, project("id"), …
QString navText(const Nav& page);

} // namespace TestHooks
