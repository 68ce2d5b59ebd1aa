/*
 * Carries out one state-update run for each call to start. start checks the id's file locations,
 * the project, the prompt template and the items, clears a leftover temporary proposal, fills the
 * template, marks the project running through AppState::beginStateRun, and then picks Claude Code
 * or the server. Both paths end in complete or fail, which pass the run's original item ids to
 * AppState::completeStateRun or failStateRun. Each callback holds its own copy of the Run, so the
 * run's data outlives the call to start.
 */
#include "projectstate/state_update_runner.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/ai_service.h"
#include "processing/claude_code.h"
#include "processing/pipeline_runner.h"
#include "projectstate/state_store.h"

namespace {

// Looked up through the application's resources; if it is absent or unreadable, start fails the
// run.
const QString templateResource = QStringLiteral("pipeline/prompt_state.md");
// The length limit passed to AIService::describe for each item's document on the server path.
constexpr int transcriptLimit = 8000;

// Turns the Claude Code instructions into "answer with the file's contents" for the server.
const QString serverAddendum = QStringLiteral(
    "\n\nTRYB SERWEROWY: nie masz narzędzi do plików. Obecny stan i materiały są dołączone jako "
    "dokumenty\n(tam, gdzie instrukcje podają ścieżki — korzystaj z dołączonej treści). Zamiast "
    "zapisywać plik wynikowy,\nzwróć WYŁĄCZNIE jego zawartość: jeden poprawny obiekt JSON, bez "
    "``` i bez komentarzy.");

// "- <id> — [<kind>] <dd.MM> «<title>» → <folder>"
QString itemLine(const SessionItem& item) {
    // The day comes from the start time in local time and the UI locale, as day and month only,
    // with no year.
    const auto day
        = UILang::locale().toString(item.meta.startedAt.toLocalTime(), QStringLiteral("dd.MM"));
    return QStringLiteral("- ") + item.id + QStringLiteral(" — [") + item.kindLabel()
        + QStringLiteral("] ") + day + QStringLiteral(" «") + item.title() + QStringLiteral("» → ")
        + QDir(item.dir).absolutePath();
}

// rebuild takes precedence over an existing state file. Otherwise only the file's path goes into
// the prompt; runOnServer attaches the file's contents as a document of their own.
QString currentStateText(const QString& projectId, bool rebuild) {
    if (rebuild)
        return QStringLiteral("(budujemy od zera — pomiń poprzedni stan)");
    const auto stateFile = StateStore::stateURL(projectId);
    if (stateFile && QFile::exists(*stateFile))
        return QStringLiteral("Plik: ") + *stateFile;
    return QStringLiteral("(brak — to pierwsze budowanie)");
}

} // namespace

StateUpdateRunner::StateUpdateRunner(AppState& state)
    : m_state(state) {
}

void StateUpdateRunner::start(const QString& projectId, const QStringList& itemIds, bool rebuild) {
    const auto temporaryFile = StateStore::proposalTmpURL(projectId);
    const auto logFile = StateStore::logURL(projectId);
    // An id that names no file cannot have a queue either, so nothing waits to be put back.
    if (!temporaryFile || !logFile)
        return;
    // items starts empty and receives only the qualifying items below, while itemIds keeps every
    // id, so a failure puts all of them back into the queue.
    Run run{projectId, itemIds, {}, rebuild, *temporaryFile, *logFile};

    // A failure here happens before beginStateRun, yet failStateRun still records the message and
    // appends the ids to the queue.
    if (!m_state.project(projectId)) {
        fail(run, L(QStringLiteral("Tego tematu nie ma już na liście.")));
        return;
    }
    const auto templatePath = m_state.resources().file(templateResource);
    const auto promptTemplate = templatePath ? FileIO::readText(*templatePath) : std::nullopt;
    if (!promptTemplate) {
        fail(run, L(QStringLiteral("Brak pipeline/prompt_state.md w paczce aplikacji.")));
        return;
    }

    // An item qualifies when it exists, its result is missing or not flagged isEmpty == true, and
    // usesClaude accepts its meta. Example: for ids a and b where b's result has isEmpty true,
    // only a runs.
    for (const auto& id : itemIds) {
        const auto found = m_state.item(id);
        if (found && !(found->result && found->result->isEmpty == true)
            && m_state.usesClaude(found->meta))
            run.items.append(*found);
    }
    // With nothing to run there is no error and no beginStateRun; control goes to
    // AppState::runQueuedIfIdle, and these ids are not put back into the queue.
    if (run.items.isEmpty()) {
        m_state.runQueuedIfIdle(projectId);
        return;
    }

    // The folder must exist before either path writes the temporary proposal or the log into it.
    QDir().mkpath(StateStore::folder());
    // A proposal left by an interrupted run is never taken for this run's answer.
    StateStore::removeTemporaryProposal(projectId);
    const auto filled = prompt(run, *promptTemplate);

    // Only a run that passed every check above reaches this point, so the running mark is set only
    // when one of the two paths really starts.
    m_state.beginStateRun(projectId);
    if (AIService::useClaudeCode(m_state.config))
        runClaudeCode(run, filled);
    else
        runOnServer(run, filled);
}

QString StateUpdateRunner::prompt(const Run& run, const QString& promptTemplate) const {
    const auto project = m_state.project(run.projectId);
    QStringList lines;
    for (const auto& item : run.items)
        lines.append(itemLine(item));

    // In this order, each over the whole text so far: a placeholder inside a value given
    // earlier is filled by a later step.
    const std::pair<QString, QString> values[] = {
        {QStringLiteral("{{PROJECT_NAME}}"), project->name},
        {QStringLiteral("{{PROJECT_DESC}}"), project->description},
        {QStringLiteral("{{CURRENT_STATE}}"), currentStateText(run.projectId, run.rebuild)},
        {QStringLiteral("{{ITEMS}}"), lines.join(u'\n')},
        {QStringLiteral("{{OUT_FILE}}"), run.temporaryFile},
        {QStringLiteral("{{TODAY}}"), QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate)},
    };
    auto text = promptTemplate;
    for (const auto& [placeholder, value] : values)
        text.replace(placeholder, value);
    return text;
}

void StateUpdateRunner::runClaudeCode(const Run& run, const QString& prompt) {
    // The environment hands the child the sessions folder, the state folder and the output file
    // that the prompt also names as {{OUT_FILE}}.
    const auto command = ClaudeCode::command({prompt, ClaudeCode::stateOptions,
        {{QStringLiteral("TWF_SESSIONS"), Paths::sessions()},
            {QStringLiteral("TWF_STATE"), StateStore::folder()},
            {QStringLiteral("TWF_OUT"), run.temporaryFile}},
        StateStore::folder(), m_state.config.claudeModel});

    // The log is made anew, never opened through whatever sits at its name.
    QFile::remove(run.logFile);
    QFile log(run.logFile);
    // With NewOnly, the open fails if something still sits at the name; logged is then false and
    // ClaudeCode::start gets an empty log path in its place.
    const bool logged = log.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    log.close();

    // The child outlives this object: a run still going when the application quits is left
    // alone, and the next run of the project removes what it leaves behind.
    ClaudeCode::start(command, {ClaudeCode::Output::log, logged ? run.logFile : QString()},
        ClaudeCode::timeLimit(m_state.config), ClaudeCode::Work::processing,
        ClaudeCode::AtQuit::runOn,
        [runner = QPointer<StateUpdateRunner>(this), run](
            const std::expected<QByteArray, QString>& ended) {
            // The QPointer turns null once the runner is destroyed, so a child that ends later is
            // ignored instead of reaching a freed object.
            if (!runner)
                return;
            // A successful end still has to pass finishClaudeCode's decode; an error carries
            // ClaudeCode's own message into fail.
            if (ended)
                runner->finishClaudeCode(run);
            else
                runner->fail(run, ended.error());
        });
}

// Whatever the exit status: only a decodable proposal file counts.
void StateUpdateRunner::finishClaudeCode(const Run& run) {
    // An unreadable file and bytes that do not decode lead to the same message, which points to
    // the log file.
    const auto bytes = FileIO::readBytes(run.temporaryFile);
    auto proposal = bytes ? StateProposal::decode(*bytes) : std::nullopt;
    if (!proposal) {
        fail(run, L(QStringLiteral("Nie udało się zaktualizować stanu (log: {})."), {run.logFile}));
        return;
    }
    complete(run, std::move(*proposal));
}

void StateUpdateRunner::runOnServer(const Run& run, const QString& prompt) {
    QList<AIService::Doc> documents;
    // On rebuild the current state is left out, to match the prompt's "from scratch" text; a
    // missing or unreadable state file also attaches nothing.
    if (!run.rebuild) {
        const auto stateFile = StateStore::stateURL(run.projectId);
        if (const auto current = stateFile ? FileIO::readText(*stateFile) : std::nullopt)
            documents.append({QStringLiteral("Obecny stan tematu (JSON)"), *current});
    }
    for (const auto& item : run.items)
        documents.append(AIService::describe(item, transcriptLimit));

    // this is the context object, so the continuation is bound to the runner's lifetime.
    QCoro::connect(AIService::complete(prompt + serverAddendum, documents,
                       QStringLiteral("Zwróć obiekt JSON z propozycją zmian stanu tematu."),
                       QStringLiteral("high")),
        this,
        [this, run](const AIService::Completion& completion) { finishOnServer(run, completion); });
}

void StateUpdateRunner::finishOnServer(const Run& run, const AIService::Completion& completion) {
    using AIService::CloudError;
    if (!completion.value) {
        fail(run, completion.value.error().description());
        return;
    }
    const auto json = AIService::extractJSON(*completion.value, false);
    if (!json) {
        fail(run, CloudError::http(0, QStringLiteral("zła odpowiedź")).description());
        return;
    }
    // The raw JSON is written to the temporary file before it is decoded, so it stays on disk even
    // when decoding then fails.
    if (const auto written = FileIO::writeAtomically(run.temporaryFile, *json); !written) {
        fail(run, written.error().description());
        return;
    }
    auto proposal = StateProposal::decode(*json);
    if (!proposal) {
        fail(run, CloudError::http(0, QStringLiteral("zły format")).description());
        return;
    }
    complete(run, std::move(*proposal));
}

void StateUpdateRunner::complete(const Run& run, StateProposal proposal) {
    // A proposal without basedOn records every id the run started with, including ones that did
    // not qualify.
    if (!proposal.basedOn)
        proposal.basedOn = run.itemIds;
    m_state.completeStateRun(run.projectId, run.itemIds, proposal);
}

void StateUpdateRunner::fail(const Run& run, const QString& message) {
    m_state.failStateRun(run.projectId, run.itemIds, message);
}
