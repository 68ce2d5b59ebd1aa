// AppState::process: what the processing script is started for, and the follow-up once it ends.
#include "appstate/app_state.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "library/file_io.h"
#include "library/localization.h"
#include "library/speakers.h"
#include "processing/claude_code.h"
#include "processing/model_source.h"
#include "processing/pipeline_runner.h"

namespace {

// Builds on the application's own environment and sets the variables the script reads: "claude" AI
// mode only when there is metadata and it uses Claude, and step "all" for an analysis, otherwise
// "transcribe".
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
    // The script runs the Claude Code the application found, and none when it found none.
    environment.insert(
        ClaudeCode::executableVariable, ClaudeCode::executable().value_or(QString()));
    // Where the speech-recognition model comes from, which the script names when it is missing.
    const auto model = ModelSource::fromSettings();
    environment.insert(QStringLiteral("TWF_WHISPER_MODEL_URL"), model.url.toString());
    environment.insert(QStringLiteral("TWF_WHISPER_MODEL_SIZE"), QString::number(model.size));
    // The SHA-1 is already lower-case hex from fromSettings, so Latin-1 carries it unchanged.
    environment.insert(QStringLiteral("TWF_WHISPER_MODEL_SHA1"), QString::fromLatin1(model.sha1));
    return environment;
}

// Names the analysis recognised fill only speakers the user has not named.
void mergeSpeakerNames(const SessionItem& item) {
    // Nothing happens when the result has no speaker names or the item's speaker file cannot be
    // loaded.
    if (!item.result || !item.result->speakerNames)
        return;
    auto speakers = Speakers::load(item.dir);
    if (!speakers)
        return;
    for (auto it = item.result->speakerNames->cbegin(); it != item.result->speakerNames->cend();
         ++it) {
        // Example: the analysis gives S1 "X", S2 "" and S3 "Y", and the user has named S1 "Z": S1
        // stays "Z", S2 is left alone because the name is empty, and S3 becomes "Y" if the user
        // left it unnamed.
        if (!it.value().isEmpty() && speakers->names.value(it.key()).isEmpty())
            speakers->names.insert(it.key(), it.value());
    }
    // Saved even when no name was filled in.
    speakers->save(item.dir);
}

} // namespace

void AppState::process(const ItemFolder& target, bool analyze) {
    // One child per item: a call while the item's script still runs is ignored, not queued.
    if (m_pipeline->isRunning(target.id))
        return;
    const ItemFolder folder{target.id, QDir::cleanPath(target.dir)};

    const auto meta = SessionMeta::load(folder.dir);
    // Inbox items that use Claude are always analysed, even when only transcription was asked for.
    if (meta && meta->projectId == kInboxId)
        analyze = analyze || usesClaude(*meta);
    const bool withContext = meta && analyze && usesClaude(*meta);
    // Transcription is needed only for a recording that has no transcript.srt yet.
    const bool transcribe = meta && meta->isRecording()
        && !QFileInfo::exists(folder.dir + QStringLiteral("/transcript.srt"));

    // With nothing to run, the status is written directly. Example: a Claude item that is not a
    // recording, processed with analyze false, gets "ready"; an item without metadata gets "done".
    if (!withContext && !transcribe) {
        const bool waitsForAnalysis = meta && usesClaude(*meta) && !analyze;
        FileIO::writeAtomically(folder.dir + QStringLiteral("/status"),
            waitsForAnalysis ? QByteArrayLiteral("ready") : QByteArrayLiteral("done"));
        reloadSessions();
        return;
    }

    // A missing script stops here, before the context is written or any status changes.
    const auto script = m_resources.file(QStringLiteral("pipeline/process.sh"));
    if (!script) {
        showError(L(QStringLiteral("Brak pipeline/process.sh w paczce aplikacji.")));
        return;
    }

    // The context is written before the start, so the script finds it in the item folder.
    if (withContext)
        writeContext(folder);

    PipelineRunner::Callbacks callbacks;
    if (withContext) {
        // Only a run that started has taken the note into account.
        callbacks.started = [folder] {
            if (auto current = SessionMeta::load(folder.dir)) {
                current->analyzedNote = current->userNote;
                current->pendingChanges.reset();
                current->save(folder.dir);
            }
        };
    }
    // The reload after a failed start shows the item as no longer running, since release has
    // already removed it.
    callbacks.failedToStart = [this](const QString& reason) {
        showError(L(QStringLiteral("Nie udało się uruchomić przetwarzania: {}"), {reason}));
        reloadSessions();
    };
    // analyze travels with the callback because finishProcessing sends a notification only for an
    // analysis.
    callbacks.finished = [this, folder, analyze] { finishProcessing(folder, analyze); };
    m_pipeline->start(folder, *script, scriptEnvironment(*this, meta, analyze), callbacks);
    // Reloaded at once so the list shows the item as running.
    reloadSessions();
}

// The list shows the outcome, and a finished item is filed, queued or announced.
void AppState::finishProcessing(const ItemFolder& target, bool analyze) {
    // Reloading first lets item() see the status the script wrote before it ended.
    reloadSessions();

    const auto found = item(target.id);
    // Speaker names are merged for every item found, done or not.
    if (found)
        mergeSpeakerNames(*found);
    if (!found || found->status != SessionStatus::done)
        return;
    // Inbox items go to autoAssignOrNotify and are neither queued for a state update nor announced
    // here.
    if (found->meta.projectId == kInboxId) {
        autoAssignOrNotify(*found);
        return;
    }
    queueStateUpdate(found->meta.projectId, target.id);
    // Announced only after an analysis that left a result, and only while the user is not looking
    // at that item.
    if (analyze && found->result && nav != Nav::item(target.id)) {
        notify(
            L(QStringLiteral("Gotowe: {}"), {pathName(found->meta.projectId, found->meta.groupId)})
                + resultTeaser(*found),
            found->title());
    }
}
