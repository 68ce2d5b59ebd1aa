#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "capture/recording.h"
#include "capture/recordings_awaiting_space.h"
#include "capture/screen_capturer.h"

class QTimer;
struct RecordingStatus;

// The machinery of the recording in progress: the recorders each recording makes, its audio
// and the level meter that samples it every tenth of a second; and what window screenshots and
// pins take: the pictures, the screenshot numbers and the copied text. AppState owns one,
// decides where a recording goes and publishes what the meter measures in its RecordingStatus.
class RecordingController : public QObject {
    Q_OBJECT

public:
    // The meter writes elapsed, level and levelHistory of `status`.
    explicit RecordingController(RecordingStatus& status, QObject* parent = nullptr);
    ~RecordingController() override;

    // How each recording makes its recorders; tests put stand-ins here.
    Recorders recorders = Recorders::standard();
    // How screenshots and pins take their pictures; tests put stand-ins here.
    WindowCapturer windows = WindowCapturer::standard();

    // Whether the microphone may be used at all.
    bool micAllowed() const;
    bool isActive() const { return m_recording != nullptr; }
    // Meter ticks since the recording started.
    int meterTicks() const { return m_meterTicks; }
    // Seconds the running recording's microphone has recorded; 0 without one.
    double currentTime() const;
    // The running recording's next screenshot number: 1, 2, … from each start.
    int nextScreenNumber() { return ++m_screenCounter; }
    // The clipboard's text when something was copied since the last look (which this is),
    // else absent. Text that a password manager marked secret is never given out.
    std::optional<QString> takeCopiedText();

    // Starts the microphone into the item folder and the meter, from an empty history.
    std::expected<void, RecorderError> start(const QString& dir);
    // Starts the system audio off the GUI thread. When a recorder starts while this recording
    // still runs, the status gets its backend ("tap" or "sck") and capturingSystemAudio.
    void startSystemAudio();
    // The system audio's start has ended, started or not (for tests and benchmarks).
    bool systemAudioSettled() const { return !m_systemStarting; }
    // Stops the meter; the microphone's last samples are taken and the recording's audio
    // finished off the GUI thread by a task that owns it from then on, so a new recording may
    // start meanwhile. `finished` is called on the GUI thread with the length in seconds once
    // "audio.m4a" is complete; never when nothing was recording.
    void stop(std::function<void(double seconds)> finished);
    // For quitting, when no event will be delivered any more: waits up to `timeoutMs` for the
    // stopped recordings' audio and calls `finished` of those that are complete. Returns the
    // item folders whose audio was still being made; their `finished` is dropped.
    QStringList finishForQuit(int timeoutMs);
    // Stopped recordings that wait for room on their disk to be finished.
    RecordingsAwaitingSpace& awaitingSpace() { return m_awaitingSpace; }

signals:
    // The meter wrote a new sample into the status.
    void metered();
    // A track of the running recording could not be written any further; told on each meter
    // tick until the recording stops.
    void writeFailed();

private:
    void meterTick();

    struct Finishing {
        QString dir;
        QFuture<double> audio; // the microphone's seconds
        std::function<void(double seconds)> finished;
    };

    RecordingStatus& m_status;
    std::unique_ptr<Recording> m_recording;
    QTimer* m_meterTimer = nullptr;
    int m_meterTicks = 0;
    int m_screenCounter = 0;
    int m_lastClipboardChange = 0;
    int m_generation = 0; // one more for each recording started
    bool m_systemStarting = false;
    QList<std::shared_ptr<Finishing>> m_finishing;
    RecordingsAwaitingSpace m_awaitingSpace;
};
