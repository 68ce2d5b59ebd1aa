// AppState: what an update run leaves in the published project state.

#include "appstate/app_state.h"
#include "projectstate/state_store.h"

void AppState::beginStateRun(const QString& projectId) {
    projectStates.running.insert(projectId);
    projectStates.errors.remove(projectId);
    emit projectStatesChanged();
}

void AppState::completeStateRun(
    const QString& projectId, const QStringList& itemIds, const StateProposal& proposal) {
    const auto path = StateStore::proposalURL(projectId);
    if (!path)
        return;
    // Only the file keeps the proposal past this session: unsaved, the run's ids go back.
    if (const auto saved = StateStore::save(proposal, *path); !saved) {
        failStateRun(projectId, itemIds, saveFailedText(saved.error()));
        return;
    }
    StateStore::removeTemporaryProposal(projectId);
    projectStates.proposals.insert(projectId, proposal);
    projectStates.running.remove(projectId);
    emit projectStatesChanged();
}

void AppState::failStateRun(
    const QString& projectId, const QStringList& itemIds, const QString& message) {
    projectStates.errors.insert(projectId, message);
    projectStates.queueCounts.insert(projectId, StateStore::appendToQueue(projectId, itemIds));
    projectStates.running.remove(projectId);
    emit projectStatesChanged();
}
