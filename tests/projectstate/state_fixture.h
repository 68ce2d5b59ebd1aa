#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/app_config.h"
#include "projectstate/state_update_run.h"

class AppState;

// Small project-state libraries under the temporary home.
namespace StateFixture {

// 2 March 2024 at that hour, UTC.
QDateTime at(int hour);

// A file of the state folder, by name.
QByteArray stateFile(const QString& name);
void writeStateFile(const QString& name, const QByteArray& bytes);
bool stateFileExists(const QString& name);

// An item whose processing finished, optionally with its own AI mode and an empty result.
void writeDoneItem(const QString& id, const QString& projectId, const QDateTime& startedAt,
    std::optional<AIMode> ownMode = std::nullopt, bool emptyResult = false);

struct Run {
    QString projectId;
    QStringList itemIds;
    bool rebuild;
};

// Bash lines for the stand-in Claude Code of an update run: it copies ~/claude-proposal (when
// there is one) to the proposal file its prompt names and exits with the code in ~/claude-exit.
extern const QByteArray writesProposal;
// What that stand-in answers next; nothing is copied when `proposal` is empty.
void answerProposal(const QByteArray& proposal, int exitCode = 0);

// Replaces the state's update run with one that only records what it is handed.
std::shared_ptr<QList<Run>> recordRuns(AppState& state);

} // namespace StateFixture
