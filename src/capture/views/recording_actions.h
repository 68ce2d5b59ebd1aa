#pragma once

class AppState;

// What the buttons of the recording bar and the mini recorder do; one place for both.
namespace RecordingActions {

// A screenshot of the window in front, into the running recording.
void screenshot(AppState& state);
// Ends the running recording (the one toggle, as every record control uses it).
void stop(AppState& state);

} // namespace RecordingActions
