// AppState: ticking a project's commitments and following the sources its state cites.

#include <algorithm>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"

// Does nothing without a state, its commitments or a commitment with that id. An absent done
// counts as not done, so the first tick sets true; the save's result is not checked.
void AppState::toggleCommitment(const QString& commitmentId, const QString& projectId) {
    const auto found = projectStates.states.find(projectId);
    if (found == projectStates.states.end() || !found->commitments)
        return;
    auto& commitments = *found->commitments;
    const auto commitment = std::find_if(commitments.begin(), commitments.end(),
        [&](const ProjectState::Commitment& c) { return c.id == commitmentId; });
    if (commitment == commitments.end())
        return;
    commitment->done = commitment->done != true;
    if (const auto path = StateStore::stateURL(projectId))
        StateStore::save(*found, *path);
    // Signals even when no state path exists, so views show the tick from memory.
    emit projectStatesChanged();
}

// Opens only sources whose item still exists.
void AppState::openSource(const ProjectState::Source& source) {
    if (!source.itemId || !item(*source.itemId))
        return;
    setNav(Nav::item(*source.itemId));
}
