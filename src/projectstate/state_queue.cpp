// AppState: the project states, proposals and update queues mirrored from the state folder.

#include <algorithm>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"

void AppState::loadStates() {
    for (const auto& project : config.projects) {
        if (auto state = StateStore::loadState(project.id))
            projectStates.insert(project.id, std::move(*state));
        if (auto proposal = StateStore::loadProposal(project.id))
            proposals.insert(project.id, std::move(*proposal));
        stateQueueCounts.insert(
            project.id, static_cast<int>(StateStore::loadQueue(project.id).size()));
    }
    emit projectStatesChanged();
}

void AppState::queueStateUpdate(const QString& projectId, const QString& itemId) {
    const auto queued = item(itemId);
    if (!project(projectId) || !queued || !usesClaude(queued->meta))
        return;
    stateQueueCounts.insert(projectId, StateStore::appendToQueue(projectId, {itemId}));
    emit projectStatesChanged();
}

void AppState::runQueuedIfIdle(const QString& projectId) {
    if (proposals.contains(projectId) || stateRunning.contains(projectId))
        return;
    // Without an update run the queued ids stay where they are, for a later update.
    if (!stateUpdateRun)
        return;
    const auto itemIds = StateStore::takeQueue(projectId);
    if (itemIds.isEmpty())
        return;
    stateQueueCounts.insert(projectId, 0);
    emit projectStatesChanged();
    stateUpdateRun(projectId, itemIds, false);
}

void AppState::rebuildState(const QString& projectId) {
    QList<SessionItem> selected;
    for (const auto& candidate : sessions) {
        if (candidate.meta.projectId == projectId && candidate.status == SessionStatus::done
            && !(candidate.result && candidate.result->isEmpty == true)
            && usesClaude(candidate.meta))
            selected.append(candidate);
    }
    // Dropping the queue and the pending proposal only makes sense when a run replaces them.
    if (selected.isEmpty() || !stateUpdateRun)
        return;
    std::stable_sort(selected.begin(), selected.end(),
        [](const auto& a, const auto& b) { return a.meta.startedAt < b.meta.startedAt; });
    QStringList itemIds;
    for (const auto& chosen : selected)
        itemIds.append(chosen.id);

    StateStore::removeQueue(projectId);
    stateQueueCounts.insert(projectId, 0);
    proposals.remove(projectId);
    StateStore::removeProposal(projectId);
    emit projectStatesChanged();
    stateUpdateRun(projectId, itemIds, true);
}
