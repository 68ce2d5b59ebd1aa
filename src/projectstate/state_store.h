#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "library/file_io.h"
#include "projectstate/project_state.h"
#include "projectstate/state_proposal.h"

// The project state folder ~/Vessamoor/state and its per-project files. No state of its own;
// every file error is silent: an unreadable document counts as absent, an unreadable queue as
// empty, and a failed write or deletion leaves the callers' in-memory values as they are.
//
// A project id names files only when it is one safe path component; for any other id the
// locations are nullopt, nothing is read (absent, empty) and nothing is written.
namespace StateStore {

QString folder();

// <id>.json, <id>.proposal.json, <id>.queue.json, <id>.proposal.tmp.json, <id>.log.
std::optional<QString> stateURL(const QString& projectId);
std::optional<QString> proposalURL(const QString& projectId);
std::optional<QString> queueURL(const QString& projectId);
std::optional<QString> proposalTmpURL(const QString& projectId);
std::optional<QString> logURL(const QString& projectId);

// Pretty-printed, keys in declaration order, "/" unescaped, replaced atomically; creates the
// state folder first. Callers that must not lose a document look at the result.
FileIO::WriteResult save(const ProjectState& state, const QString& path);
FileIO::WriteResult save(const StateProposal& proposal, const QString& path);
FileIO::WriteResult save(const QStringList& queue, const QString& path);

std::optional<ProjectState> loadState(const QString& projectId);
std::optional<StateProposal> loadProposal(const QString& projectId);

// The queued item ids, oldest first; anything but a JSON array of strings counts as empty.
QStringList loadQueue(const QString& projectId);

// Appends each id the queue does not hold yet, keeping the queue's order, and saves the queue
// also when nothing was added. Returns the queue's length.
int appendToQueue(const QString& projectId, const QStringList& itemIds);

// The queued ids, deleting the queue file; an empty or missing queue is left as it is.
QStringList takeQueue(const QString& projectId);

void removeQueue(const QString& projectId);
void removeProposal(const QString& projectId);
void removeTemporaryProposal(const QString& projectId);

} // namespace StateStore
