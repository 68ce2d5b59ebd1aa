// AppState: recording control (start, meter, stop, finishing) and its global hot key.
#include "appstate/app_state.h"

#include <memory>

#include <QFutureWatcher>
#include <QPointer>
#include <QTimer>
#include <QtConcurrent>

#include "platform/hot_keys.h"
#include "capture/level_meter.h"
#include "capture/sounds.h"
#include "library/localization.h"
#include "platform/system_settings.h"
#include "processing/account.h"

namespace {

constexpr quint32 kRecordHotKey = 1;
constexpr int kMeterInterval = 100; // ms

} // namespace

void AppState::registerHotKeys() {
    HotKeys::shared().registerKey(kRecordHotKey, Qt::Key_N, Qt::ControlModifier | Qt::AltModifier,
        [state = QPointer<AppState>(this)] {
            if (state)
                state->toggleNote(false);
        });
}

void AppState::toggleNote(bool here) {
    if (isRecording)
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
    if (recorders.micAccess && !recorders.micAccess()) {
        showError(RecorderError{RecorderError::micDenied, {}}.description(),
            SystemSettings::soundInputUrl());
        return;
    }
    beginRecording(place.projectId, place.groupId);
}

void AppState::beginRecording(const QString& projectId, const std::optional<QString>& groupId) {
    // One recording at a time: a second start would orphan the running one's recorders.
    if (isRecording)
        return;
    const auto folder = newItemDir(projectId, QDateTime::currentDateTime());
    auto started = Recording::start(recorders, folder.dir);
    if (!started) {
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

    session = meta;
    sessionDir = folder.dir;
    recording = std::move(*started);
    liveScreens.clear();
    screenCounter = 0;
    elapsed = 0;
    setRecording(true);
    reloadSessions();
    setNav(Nav::item(folder.id));

    meterTimer = new QTimer(this);
    connect(meterTimer, &QTimer::timeout, this, &AppState::meterTick);
    meterTimer->start(kMeterInterval);
    levelHistory.clear();
    levelTick = 0;
    Sounds::play(Sound::pop);

    capturingSystemAudio = false;
    systemBackend.reset();
    if (config.recordSystemAudio.value_or(true) && recording->startSystemAudio()) {
        systemBackend = recording->systemBackend();
        capturingSystemAudio = true;
    }
    emit recordingChanged();
    emit levelChanged();
}

void AppState::meterTick() {
    if (!recording)
        return;
    elapsed = recording->currentTime();
    const auto system = systemBackend == QStringLiteral("tap") ? recording->systemLevel() : 0.0f;
    level = LevelMeter::tick(recording->micPower(), system, levelTick, levelHistory);
    emit levelChanged();
}

void AppState::stopNote() {
    delete meterTimer;
    meterTimer = nullptr;
    const auto seconds = recording ? recording->stopMicrophone() : 0.0;
    level = 0;
    Sounds::play(Sound::bottle);
    emit levelChanged();

    std::shared_ptr<Recording> finishing(recording.release());
    if (!session || !sessionDir || !finishing) {
        setRecording(false);
        return;
    }

    // Read-modify-write, so a rename made while recording survives; the record kept in
    // memory is written only when the file never came to be.
    const auto dir = *sessionDir;
    if (SessionMeta::load(dir)) {
        SessionItem item;
        item.id = session->id;
        item.dir = dir;
        updateMeta(item, [seconds](SessionMeta& meta) { meta.duration = seconds; });
    } else {
        auto meta = *session;
        meta.duration = seconds;
        meta.save(dir);
    }
    session.reset();
    sessionDir.reset();
    setRecording(false);
    capturingSystemAudio = false;
    systemBackend.reset();
    emit recordingChanged();

    // The finishing task owns the stopped recording: a new one may start meanwhile.
    auto* watcher = new QFutureWatcher<void>(this);
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, dir, finishing] {
        watcher->deleteLater();
        reloadSessions(); // the item is no longer being recorded
        const bool analyze = config.autoAnalyze.value_or(true);
        process(dir, analyze);
        emit noteRecorded(dir, analyze);
        Account::shared().reportUsage();
    });
    watcher->setFuture(QtConcurrent::run([finishing] { finishing->finishAudio(); }));
}
