// AppState: recording control (start, stop, the hand-over to processing) and the global hot keys
// of recording and window capture.
#include "appstate/app_state.h"

#include <cerrno>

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

QString diskFullText() {
    return L(QStringLiteral("Nagrywanie zatrzymane: na dysku zabrakło miejsca. To, co nagrano do "
                            "tej chwili, zostało zachowane. Nagranie zostanie dokończone i "
                            "przetworzone, gdy zwolnisz miejsce na dysku."));
}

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
        // Nothing was recorded: no folder is left to hold a note that never came to be.
        discardItemDir(folder);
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
    stopRecording(false);
}

void AppState::stopRecording(bool told) {
    const auto recorded = recording.item;
    if (recorded)
        recording.finishing.insert(recorded->folder.id);
    m_recorder->stop([this, recorded, told](double seconds) {
        if (recorded)
            finishRecorded(recorded->folder, seconds, told, recorded->meta);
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

void AppState::finishRecorded(const ItemFolder& folder, double seconds, bool told,
    const std::optional<SessionMeta>& started) {
    recording.finishing.remove(folder.id);
    // Read-modify-write, so a rename made while recording survives; the record kept in memory
    // is written only when the file never came to be.
    auto meta = SessionMeta::load(folder.dir);
    if (!meta)
        meta = started;
    if (!meta)
        return; // not an item any more
    meta->duration = seconds;
    const auto saved = meta->save(folder.dir);
    const bool outOfSpace = saved
        ? Recording::hasUnconvertedTrack(folder.dir) && !Recording::hasRoomToFinish(folder.dir)
        : saved.error().code == ENOSPC || saved.error().code == EDQUOT;
    if (outOfSpace) {
        // Processing could not even write its status: the note waits, visibly, for room.
        awaitRoom(folder, meta);
        if (!told)
            showError(diskFullText());
        return;
    }
    reloadSessions();
    const bool analyze = config.autoAnalyze.value_or(true);
    process(folder, analyze);
    emit noteRecorded(folder, analyze);
    Account::shared().reportUsage();
    // Last: the message waits for the user, the note's processing does not.
    if (!saved)
        showSaveFailed(saved.error());
}

void AppState::awaitRoom(const ItemFolder& folder, const std::optional<SessionMeta>& started) {
    m_recorder->awaitingSpace().add(folder, [this, folder, started](double seconds) {
        finishRecorded(folder, seconds, true, started);
    });
}

void AppState::stopAfterFailedWrite() {
    if (!recording.isRecording)
        return;
    const bool diskFull = !Recording::hasRoomToFinish(recording.item->folder.dir);
    stopRecording(true);
    showError(diskFull
            ? diskFullText()
            : L(QStringLiteral("Nagrywanie zatrzymane: nie udało się zapisać nagrania na dysku "
                               "(może brakuje miejsca). To, co nagrano do tej chwili, zostało "
                               "zachowane i zostanie przetworzone.")));
}
