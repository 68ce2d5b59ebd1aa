#pragma once

class AppState;

// Shows AppState's errors as a modal warning box in front of every window, with a second
// button that opens the settings page the error points at.
void installErrorDialog(AppState& state);
