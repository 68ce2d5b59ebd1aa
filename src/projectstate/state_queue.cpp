// AppState: the project states, proposals and update queues mirrored from the state folder.

#include <algorithm>
#include <utility>

#include "appstate/app_state.h"
#include "projectstate/state_store.h"
#include "projectstate/state_update_run.h"

// Reads each configured project's state, proposal and queue length from the store, then signals
// once after the loop.
void AppState::loadStates() {
    for (const auto& project : config.projects) {
        if (auto state = StateStore::loadState(project.id))
            projectStates.states.insert(project.id, std::move(*state));
        if (auto proposal = StateStore::loadProposal(project.id))
            projectStates.proposals.insert(project.id, std::move(*proposal));
        projectStates.queueCounts.insert(
            project.id, static_cast<int>(StateStore::loadQueue(project.id).size()));
    }
    emit projectStatesChanged();
}

void AppState::queueStateUpdate(const QString& projectId, const QString& itemId) {
    const auto queued = item(itemId);
    // Only items of a known project that use Claude are queued; the stored queue's new length
    // becomes the count.
    if (!project(projectId) || !queued || !usesClaude(queued->meta))
        return;
    projectStates.queueCounts.insert(projectId, StateStore::appendToQueue(projectId, {itemId}));
    emit projectStatesChanged();
}

void AppState::runQueuedIfIdle(const QString& projectId) {
    // No run starts while a proposal waits for the user or an update for this project runs.
    if (projectStates.proposals.contains(projectId) || projectStates.running.contains(projectId))
        return;
    // Without an update run the queued ids stay where they are, for a later update.
    if (!m_stateUpdateRun)
        return;
    const auto itemIds = StateStore::takeQueue(projectId);
    if (itemIds.isEmpty())
        return;
    // The taken ids have left the store, so the count is zeroed and signalled before the run
    // starts.
    projectStates.queueCounts.insert(projectId, 0);
    emit projectStatesChanged();
    m_stateUpdateRun->start(projectId, itemIds, false);
}

void AppState::rebuildState(const QString& projectId) {
    QList<SessionItem> selected;
    // Takes the project's done items that use Claude, leaving out those whose result is flagged
    // empty, and orders them by startedAt; stable_sort keeps session order for equal times.
    for (const auto& candidate : std::as_const(sessions)) {
        if (candidate.meta.projectId == projectId && candidate.status == SessionStatus::done
            && !(candidate.result && candidate.result->isEmpty == true)
            && usesClaude(candidate.meta))
            selected.append(candidate);
    }
    // Dropping the queue and the pending proposal only makes sense when a run replaces them.
    if (selected.isEmpty() || !m_stateUpdateRun)
        return;
    std::stable_sort(selected.begin(), selected.end(),
        [](const auto& a, const auto& b) { return a.meta.startedAt < b.meta.startedAt; });
    QStringList itemIds;
    for (const auto& chosen : selected)
        itemIds.append(chosen.id);

    // A rebuild starts from all chosen items, so the queue and any pending proposal are discarded
    // first.
    StateStore::removeQueue(projectId);
    projectStates.queueCounts.insert(projectId, 0);
    projectStates.proposals.remove(projectId);
    StateStore::removeProposal(projectId);
    emit projectStatesChanged();
    m_stateUpdateRun->start(projectId, itemIds, true);
}

// Until a run is set, runQueuedIfIdle and rebuildState return without changing anything.
void AppState::setStateUpdateRun(std::unique_ptr<StateUpdateRun> run) {
    m_stateUpdateRun = std::move(run);
}
