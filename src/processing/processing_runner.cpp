#include "appstate/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/speakers.h"

namespace {

constexpr int kRefreshIntervalMs = 1500;
// Starting /bin/bash is quick; this only bounds a system that cannot fork.
constexpr int kStartTimeoutMs = 30000;

QProcessEnvironment scriptEnvironment(
    const AppState& state, const std::optional<SessionMeta>& meta, bool analyze) {
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TWF_UI_LANG"),
        UILang::isPolish() ? QStringLiteral("pl") : QStringLiteral("en"));
    environment.insert(
        QStringLiteral("TWF_AI_BACKEND"), state.config.aiBackend.value_or(QStringLiteral("auto")));
    environment.insert(QStringLiteral("TWF_AI_MODE"),
        meta && state.usesClaude(*meta) ? QStringLiteral("claude") : QStringLiteral("off"));
    environment.insert(
        QStringLiteral("TWF_STEP"), analyze ? QStringLiteral("all") : QStringLiteral("transcribe"));
    return environment;
}

// Names the analysis recognised fill only speakers the user has not named.
void mergeSpeakerNames(const SessionItem& item) {
    if (!item.result || !item.result->speakerNames)
        return;
    auto speakers = Speakers::load(item.dir);
    if (!speakers)
        return;
    for (auto it = item.result->speakerNames->cbegin(); it != item.result->speakerNames->cend();
         ++it) {
        if (!it.value().isEmpty() && speakers->names.value(it.key()).isEmpty())
            speakers->names.insert(it.key(), it.value());
    }
    speakers->save(item.dir);
}

// The follow-up once an item's script has ended: its entry goes, the list shows the outcome,
// and a finished item is filed, queued or announced.
void finishRun(AppState& state, const QString& id, bool analyze) {
    state.running.remove(id);
    state.reloadSessions();
    state.updateRefreshTimer();

    const auto item = state.item(id);
    if (item)
        mergeSpeakerNames(*item);
    if (!item || item->status != SessionStatus::done)
        return;
    if (item->meta.projectId == kInboxId) {
        state.autoAssignOrNotify(*item);
        return;
    }
    state.queueStateUpdate(item->meta.projectId, id);
    if (analyze && item->result && state.nav != Nav::item(id)) {
        state.notify(L(QStringLiteral("Gotowe: {}"),
                         {state.pathName(item->meta.projectId, item->meta.groupId)})
                + state.resultTeaser(*item),
            item->title());
    }
}

} // namespace

void AppState::process(const QString& sessionDir, bool analyze) {
    const auto dir = QDir::cleanPath(sessionDir);
    const auto id = QFileInfo(dir).fileName();
    if (running.contains(id))
        return;

    const auto meta = SessionMeta::load(dir);
    if (meta && meta->projectId == kInboxId)
        analyze = analyze || usesClaude(*meta);
    const bool withContext = meta && analyze && usesClaude(*meta);
    const bool transcribe = meta && meta->isRecording()
        && !QFileInfo::exists(dir + QStringLiteral("/transcript.srt"));

    if (!withContext && !transcribe) {
        const bool waitsForAnalysis = meta && usesClaude(*meta) && !analyze;
        FileIO::writeAtomically(dir + QStringLiteral("/status"),
            waitsForAnalysis ? QByteArrayLiteral("ready") : QByteArrayLiteral("done"));
        reloadSessions();
        return;
    }

    const auto script = resourceFolder.isEmpty()
        ? QString()
        : resourceFolder + QStringLiteral("/pipeline/process.sh");
    if (script.isEmpty() || !QFileInfo(script).isFile()) {
        showError(L(QStringLiteral("Brak pipeline/process.sh w paczce aplikacji.")));
        return;
    }

    if (withContext)
        writeContext(dir);

    // The log is made anew, never opened through whatever sits at its name.
    const auto logPath = dir + QStringLiteral("/process.log");
    QFile::remove(logPath);
    QFile log(logPath);
    const bool logged = log.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    log.close();

    auto* child = new QProcess;
    child->setProgram(QStringLiteral("/bin/bash"));
    child->setArguments({QFileInfo(script).absoluteFilePath(), QFileInfo(dir).absoluteFilePath()});
    child->setProcessEnvironment(scriptEnvironment(*this, meta, analyze));
    if (logged) {
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->setStandardOutputFile(logPath, QIODevice::Append);
    } else {
        child->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // The child outlives this object: scripts still running when the application quits are
    // neither stopped nor waited for.
    QObject::connect(
        child, &QProcess::finished, child, [state = QPointer<AppState>(this), child, id, analyze] {
            child->deleteLater();
            if (state && state->running.value(id) == child)
                finishRun(*state, id, analyze);
        });

    child->start();
    if (child->waitForStarted(kStartTimeoutMs)) {
        running.insert(id, child);
        if (withContext) {
            // Only a run that started has taken the note into account.
            if (auto current = SessionMeta::load(dir)) {
                current->analyzedNote = current->userNote;
                current->pendingChanges.reset();
                current->save(dir);
            }
        }
    } else {
        showError(
            L(QStringLiteral("Nie udało się uruchomić przetwarzania: {}"), {child->errorString()}));
        child->disconnect();
        child->deleteLater();
    }
    reloadSessions();
    updateRefreshTimer();
}

void AppState::updateRefreshTimer() {
    if (!running.isEmpty() && !refreshTimer) {
        refreshTimer = new QTimer(this);
        refreshTimer->setInterval(kRefreshIntervalMs);
        connect(refreshTimer, &QTimer::timeout, this, &AppState::reloadSessions);
        refreshTimer->start();
    } else if (running.isEmpty() && refreshTimer) {
        refreshTimer->stop();
        refreshTimer->deleteLater();
        refreshTimer = nullptr;
    }
}
