#include "capture/views/recording_actions.h"

#include "appstate/app_state.h"
#include "capture/sounds.h"

namespace RecordingActions {

void screenshot(AppState&) {
    // Window screenshots are not available in this build: the alert says nothing was taken.
    Sounds::play(Sound::alert);
}

void stop(AppState& state) {
    state.toggleNote(false);
}

} // namespace RecordingActions
