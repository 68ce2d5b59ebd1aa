#include "capture/recording_controller.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>

#include "appstate/app_state.h"
#include "capture/level_meter.h"

namespace {

constexpr int kMeterInterval = 100; // ms

} // namespace

RecordingController::RecordingController(RecordingStatus& status, QObject* parent)
    : QObject(parent)
    , m_status(status) {
}

RecordingController::~RecordingController() = default;

bool RecordingController::micAllowed() const {
    return !recorders.micAccess || recorders.micAccess();
}

std::expected<void, RecorderError> RecordingController::start(const QString& dir) {
    auto started = Recording::start(recorders, dir);
    if (!started)
        return std::unexpected(started.error());
    m_recording = std::move(*started);

    m_meterTimer = new QTimer(this);
    connect(m_meterTimer, &QTimer::timeout, this, &RecordingController::meterTick);
    m_meterTimer->start(kMeterInterval);
    m_status.levelHistory.clear();
    m_meterTicks = 0;
    return {};
}

std::optional<QString> RecordingController::startSystemAudio() {
    if (!m_recording || !m_recording->startSystemAudio())
        return std::nullopt;
    return m_recording->systemBackend();
}

void RecordingController::meterTick() {
    if (!m_recording)
        return;
    m_status.elapsed = m_recording->currentTime();
    const auto system
        = m_recording->systemBackend() == QStringLiteral("tap") ? m_recording->systemLevel() : 0.0f;
    m_status.level
        = LevelMeter::tick(m_recording->micPower(), system, m_meterTicks, m_status.levelHistory);
    emit metered();
}

void RecordingController::stop(std::function<void(double seconds)> finished) {
    delete m_meterTimer;
    m_meterTimer = nullptr;
    if (!m_recording)
        return;

    // Taking the sound server's last samples may wait for it: never on the GUI thread.
    std::shared_ptr<Recording> recording(m_recording.release());
    auto finishing = std::make_shared<Finishing>(
        Finishing{recording->dir(), QtConcurrent::run([recording] {
                      const auto seconds = recording->stopMicrophone();
                      recording->finishAudio();
                      return seconds;
                  }),
            std::move(finished)});
    m_finishing.append(finishing);
    auto* watcher = new QFutureWatcher<double>(this);
    connect(watcher, &QFutureWatcher<double>::finished, this, [this, watcher, finishing] {
        watcher->deleteLater();
        if (m_finishing.removeOne(finishing))
            finishing->finished(finishing->audio.result());
    });
    watcher->setFuture(finishing->audio);
}

QStringList RecordingController::finishForQuit(int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    QStringList unfinished;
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
