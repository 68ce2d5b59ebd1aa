// AppState: recording control (start, stop, the hand-over to processing) and the global hot keys
// of recording and window capture.
#include "appstate/app_state.h"

#include <QPointer>

#include "capture/recording_controller.h"
#include "capture/sounds.h"
#include "library/localization.h"
#include "platform/hot_keys.h"
#include "platform/system_settings.h"
#include "processing/account.h"

namespace {

constexpr quint32 kRecordHotKey = 1;
constexpr quint32 kScreenshotHotKey = 2;
constexpr quint32 kPinHotKey = 3;

} // namespace

void AppState::registerHotKeys() {
    const auto controlAlt = Qt::ControlModifier | Qt::AltModifier;
    const auto withState = [state = QPointer<AppState>(this)](void (AppState::*action)()) {
        return [state, action] {
            if (state)
                (state->*action)();
        };
    };
    HotKeys::shared().registerKey(
        kRecordHotKey, Qt::Key_N, controlAlt, [state = QPointer<AppState>(this)] {
            if (state)
                state->toggleNote(false);
        });
    HotKeys::shared().registerKey(
        kScreenshotHotKey, Qt::Key_S, controlAlt, withState(&AppState::captureScreen));
    HotKeys::shared().registerKey(
        kPinHotKey, Qt::Key_D, controlAlt, withState(&AppState::pinFrontWindow));
}

void AppState::toggleNote(bool here) {
    if (recording.isRecording)
        stopNote();
    else
        startNote(here);
}

void AppState::startNote(bool here) {
    Place place{kInboxId, std::nullopt};
    if (here && (nav.kind == Nav::Kind::project || nav.kind == Nav::Kind::group)) {
        if (const auto page = target(nav))
            place = *page;
    }
    if (!m_recorder->micAllowed()) {
        showError(RecorderError{RecorderError::micDenied, {}}.description(),
            SystemSettings::soundInputUrl());
        return;
    }
    beginRecording(place.projectId, place.groupId);
}

void AppState::beginRecording(const QString& projectId, const std::optional<QString>& groupId) {
    // One recording at a time: a second start would orphan the running one's recorders.
    if (recording.isRecording)
        return;
    const auto folder = newItemDir(projectId, QDateTime::currentDateTime());
    if (const auto started = m_recorder->start(folder.dir); !started) {
        showError(L(QStringLiteral("Błąd nagrywania: {}"), {started.error().description()}));
        return;
    }

    SessionMeta meta;
    meta.id = folder.id;
    meta.projectId = projectId;
    const auto owner = project(projectId);
    meta.projectName = owner ? owner->name : QString();
    meta.kind = QStringLiteral("note");
    meta.startedAt = QDateTime::currentDateTimeUtc();
    meta.audioFile = QStringLiteral("audio.m4a");
    meta.groupId = groupId;
    meta.save(folder.dir); // a failure shows as a missing item until the stop writes again

    recording.item = RecordedItem{folder, meta};
    recording.liveScreens.clear();
    recording.elapsed = 0;
    recording.systemBackend.reset();
    recording.capturingSystemAudio = false;
    reloadSessions();
    setNav(Nav::item(folder.id));
    Sounds::play(Sound::pop);

    if (config.recordSystemAudio.value_or(true))
        m_recorder->startSystemAudio();
    setRecording(true);
    emit levelChanged();
}

void AppState::stopNote() {
    const auto recorded = recording.item;
    m_recorder->stop([this, recorded](double seconds) {
        if (!recorded)
            return;
        // Read-modify-write, so a rename made while recording survives; the record kept in
        // memory is written only when the file never came to be.
        const auto& folder = recorded->folder;
        auto meta = SessionMeta::load(folder.dir).value_or(recorded->meta);
        meta.duration = seconds;
        const auto saved = meta.save(folder.dir);
        reloadSessions();
        const bool analyze = config.autoAnalyze.value_or(true);
        process(folder, analyze);
        emit noteRecorded(folder, analyze);
        Account::shared().reportUsage();
        // Last: the message waits for the user, the note's processing does not.
        if (!saved)
            showSaveFailed(saved.error());
    });
    recording.level = 0;
    Sounds::play(Sound::bottle);
    emit levelChanged();
    recording.item.reset();
    recording.capturingSystemAudio = false;
    recording.systemBackend.reset();
    setRecording(false);
    reloadSessionsInBackground(); // the item is no longer being recorded
}

void AppState::stopAfterFailedWrite() {
    if (!recording.isRecording)
        return;
    stopNote();
    showError(L(QStringLiteral("Nagrywanie zatrzymane: nie udało się zapisać nagrania na dysku "
                               "(może brakuje miejsca). To, co nagrano do tej chwili, zostało "
                               "zachowane i zostanie przetworzone.")));
}
