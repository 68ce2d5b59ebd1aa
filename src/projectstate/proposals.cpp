// AppState: the user's answers to proposals, retries and ticked commitments.

#include "appstate/app_state.h"
#include "projectstate/state_store.h"

// Saves the proposed state before touching memory: a failed save is reported and leaves the
// proposal pending and the old state in place. Nothing happens without a stored proposal or a
// state path.
void AppState::acceptProposal(const QString& projectId) {
    const auto proposal = projectStates.proposals.constFind(projectId);
    const auto path = StateStore::stateURL(projectId);
    if (proposal == projectStates.proposals.cend() || !path)
        return;
    const auto state = proposal->state;
    if (const auto saved = StateStore::save(state, *path); !saved) {
        showSaveFailed(saved.error());
        return;
    }
    // Only after the save: the state replaces the old one, and the proposal goes from memory and
    // disk.
    projectStates.states.insert(projectId, state);
    projectStates.proposals.remove(projectId);
    StateStore::removeProposal(projectId);
    emit projectStatesChanged();
}

// Drops the proposal in memory and on disk; the current state stays.
void AppState::rejectProposal(const QString& projectId) {
    projectStates.proposals.remove(projectId);
    StateStore::removeProposal(projectId);
    emit projectStatesChanged();
}

void AppState::retryState(const QString& projectId) {
    projectStates.errors.remove(projectId);
    emit projectStatesChanged();
    // With a state, continue from the queue; without one, build a state from the project's
    // finished items.
    if (projectStates.states.contains(projectId))
        runQueuedIfIdle(projectId);
    else
        rebuildState(projectId);
}

void AppState::toggleCommitment(const QString& commitmentId, const QString& projectId) {
    const auto found = projectStates.states.find(projectId);
    if (found == projectStates.states.end() || !found->commitments)
        return;
    auto& commitments = *found->commitments;
    const auto commitment = std::find_if(commitments.begin(), commitments.end(),
        [&](const auto& candidate) { return candidate.id == commitmentId; });
    if (commitment == commitments.end())
        return;
    // An absent done becomes true.
    commitment->done = !commitment->done.value_or(false);
    // The tick stays in memory even when it cannot be written; the user is told.
    if (const auto path = StateStore::stateURL(projectId)) {
        if (const auto saved = StateStore::save(*found, *path); !saved)
            showSaveFailed(saved.error());
    }
    emit projectStatesChanged();
}

// Opens nothing for a source without itemId or whose item is gone.
void AppState::openSource(const ProjectState::Source& source) {
    if (source.itemId && item(*source.itemId))
        setNav(Nav::item(*source.itemId));
}
