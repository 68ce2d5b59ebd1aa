#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "library/session_item.h"
#include "projectstate/state_proposal.h"
#include "projectstate/state_update_run.h"

class AppState;
namespace AIService {
struct Completion;
}

// The update run of a project's state: fills the prompt template "pipeline/prompt_state.md"
// and asks Claude Code (which writes the proposal file itself) or the product server (whose
// answer holds the proposal) for the next state. The outcome reaches AppState through its
// state-run methods; a run that cannot finish puts its item ids back into the queue.
class StateUpdateRunner : public QObject, public StateUpdateRun {
    Q_OBJECT

public:
    explicit StateUpdateRunner(AppState& state);

    void start(const QString& projectId, const QStringList& itemIds, bool rebuild) override;

private:
    struct Run {
        QString projectId;
        QStringList itemIds; // as the run was started with, qualifying or not
        QList<SessionItem> items; // the qualifying ones, in run order
        bool rebuild = false;
        QString temporaryFile; // where the raw proposal lands
        QString logFile;
    };

    QString prompt(const Run& run, const QString& promptTemplate) const;
    void runClaudeCode(const Run& run, const QString& prompt);
    void runOnServer(const Run& run, const QString& prompt);
    void finishClaudeCode(const Run& run);
    void finishOnServer(const Run& run, const AIService::Completion& completion);
    void complete(const Run& run, StateProposal proposal);
    void fail(const Run& run, const QString& message);

    AppState& m_state;
};
