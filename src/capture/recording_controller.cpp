/*
 * Runs one recording at a time, plus the stopped ones still being finished. start takes a
 * Recording and a meter timer, and each tick copies elapsed time and levels into the shared
 * RecordingStatus. stop hands the Recording to a background task and keeps a Finishing entry until
 * its future ends. That entry's `finished` is then called once, either by the watcher on the GUI
 * thread or by finishForQuit. A generation count ties late system-audio results to the recording
 * that asked for them.
 */
#include "capture/recording_controller.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include "appstate/app_state.h"
#include "capture/level_meter.h"
#include "library/background_pool.h"
#include "platform/clipboard_changes.h"

namespace {

// Ten meter ticks a second.
constexpr int kMeterInterval = 100; // ms

// The marker password managers put beside a password they copy.
bool isSecret(const QMimeData& data) {
    return data.data(QStringLiteral("x-kde-passwordManagerHint")) == "secret";
}

} // namespace

RecordingController::RecordingController(RecordingStatus& status, QObject* parent)
    : QObject(parent)
    , m_status(status)
    , m_lastClipboardChange(ClipboardChanges::count()) {
}

RecordingController::~RecordingController() = default;

bool RecordingController::micAllowed() const {
    // Without a micAccess check installed, the microphone counts as allowed.
    return !recorders.micAccess || recorders.micAccess();
}

std::expected<void, RecorderError> RecordingController::start(const QString& dir) {
    auto started = Recording::start(recorders, dir);
    if (!started)
        return std::unexpected(started.error());
    m_recording = std::move(*started);
    // Bumping the generation makes a system-audio start still pending from an earlier recording
    // drop its result.
    ++m_generation;
    m_systemStarting = false;
    m_screenCounter = 0;

    // The timer is a child of the controller and is deleted by stop.
    m_meterTimer = new QTimer(this);
    connect(m_meterTimer, &QTimer::timeout, this, &RecordingController::meterTick);
    m_meterTimer->start(kMeterInterval);
    m_status.levelHistory.clear();
    m_meterTicks = 0;
    return {};
}

void RecordingController::startSystemAudio() {
    // Without a running recording nothing starts, and m_systemStarting keeps its value.
    if (!m_recording)
        return;
    m_systemStarting = true;
    auto* watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(
        watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation = m_generation] {
            watcher->deleteLater();
            if (generation != m_generation || !m_recording)
                return; // stopped meanwhile: the late stream was discarded
            m_systemStarting = false;
            // An absent result means no backend started, so capturingSystemAudio ends false.
            m_status.systemBackend = watcher->result();
            m_status.capturingSystemAudio = m_status.systemBackend.has_value();
        });
    watcher->setFuture(m_recording->startSystemAudio());
}

double RecordingController::currentTime() const {
    return m_recording ? m_recording->currentTime() : 0.0;
}

std::optional<QString> RecordingController::takeCopiedText() {
    const auto changes = ClipboardChanges::count();
    const bool copied = changes != m_lastClipboardChange;
    // The count is stored even when nothing is returned, so each copy is reported at most once.
    m_lastClipboardChange = changes;
    // With no GUI application there is no clipboard to read.
    const auto* data = qGuiApp ? QGuiApplication::clipboard()->mimeData() : nullptr;
    if (!copied || !data || !data->hasText() || isSecret(*data))
        return std::nullopt;
    return data->text();
}

void RecordingController::meterTick() {
    if (!m_recording)
        return;
    // On a write failure the tick ends here, so elapsed and level keep their last values.
    if (m_recording->writeFailed()) {
        emit writeFailed();
        return;
    }
    m_status.elapsed = m_recording->currentTime();
    // The fallback recorder gives no level.
    const auto system
        = m_status.systemBackend == QStringLiteral("tap") ? m_recording->systemLevel() : 0.0f;
    m_status.level
        = LevelMeter::tick(m_recording->micPower(), system, m_meterTicks, m_status.levelHistory);
    emit metered();
}

void RecordingController::stop(std::function<void(double seconds)> finished) {
    // The timer goes first, so no tick runs after this, even when nothing was recording.
    delete m_meterTimer;
    m_meterTimer = nullptr;
    if (!m_recording)
        return;
    m_systemStarting = false;

    // Taking the sound server's last samples may wait for it: never on the GUI thread.
    std::shared_ptr<Recording> recording(m_recording.release());
    auto finishing = std::make_shared<Finishing>(
        Finishing{recording->dir(), QtConcurrent::run(BackgroundPool::instance(), [recording] {
                      const auto seconds = recording->stopMicrophone();
                      recording->finishAudio();
                      return seconds;
                  }),
            std::move(finished)});
    m_finishing.append(finishing);
    auto* watcher = new QFutureWatcher<double>(this);
    connect(watcher, &QFutureWatcher<double>::finished, this, [this, watcher, finishing] {
        watcher->deleteLater();
        // removeOne fails when finishForQuit has already taken the entry, so `finished` is never
        // called twice.
        if (m_finishing.removeOne(finishing))
            finishing->finished(finishing->audio.result());
    });
    watcher->setFuture(finishing->audio);
}

QStringList RecordingController::finishForQuit(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QStringList unfinished;
    // The list is emptied up front, so watcher callbacks that still arrive find nothing. One clock
    // serves all entries: with timeoutMs 1000 and a first entry that takes 700 ms, the rest share
    // the remaining 300 ms.
    for (const auto& finishing : std::exchange(m_finishing, {})) {
        while (!finishing->audio.isFinished() && clock.elapsed() < timeoutMs)
            QThread::msleep(20);
        if (finishing->audio.isFinished())
            finishing->finished(finishing->audio.result());
        else
            unfinished.append(finishing->dir);
    }
    return unfinished;
}
