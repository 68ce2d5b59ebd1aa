#pragma once

#include <QString>
#include <QStringList>

// The AI run that turns a project's items into a proposed new state. AppState owns the one
// installed; without one nothing can run an update, so queues and proposals stay as they are.
class StateUpdateRun {
public:
    virtual ~StateUpdateRun() = default;
    // Starts the run of a project over the item ids (rebuild: from all its analysed items).
    virtual void start(const QString& projectId, const QStringList& itemIds, bool rebuild) = 0;
};
