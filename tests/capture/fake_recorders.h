#pragma once

#include <atomic>
#include <future>
#include <memory>

#include <QFile>
#include <QThread>

#include "capture/recording.h"
#include "support/audio_test_support.h"

// Stand-ins for the recorders that write small real files instead of capturing.
namespace FakeRecorders {

struct MicControl {
    bool failStart = false;
    bool writeFile = true;
    double time = 1.0;
    int stopDelayMs = 0; // a sound server slow to hand over the last samples
    float power = -160.0f;
    std::atomic<bool> writeFails = false; // the file stopped growing (a full disk)
    int made = 0;
    std::atomic<int> running = 0; // a stopped microphone is stopped on another thread
};

class Mic : public AudioRecorder {
public:
    explicit Mic(std::shared_ptr<MicControl> control)
        : m_control(std::move(control)) {
        ++m_control->made;
    }
    ~Mic() override { Mic::stop(); }

    std::expected<void, RecorderError> start(const QString& path) override {
        if (m_control->failStart)
            return std::unexpected(RecorderError{RecorderError::failedToStart, {}});
        if (m_control->writeFile)
            AudioTestSupport::writeSignal(path, {AudioTools::Writer::Codec::aac, 44100, 1, 96000},
                m_control->time, AudioTestSupport::sine(0.05, 300));
        m_running = true;
        ++m_control->running;
        return {};
    }
    double stop() override {
        if (!m_running)
            return 0.0;
        m_running = false;
        QThread::msleep(m_control->stopDelayMs);
        --m_control->running;
        return m_control->time;
    }
    double currentTime() const override { return m_running ? m_control->time : 0.0; }
    float averagePower() const override { return m_control->power; }
    bool writeFailed() const override { return m_running && m_control->writeFails; }

private:
    std::shared_ptr<MicControl> m_control;
    bool m_running = false;
};

// A system-audio recorder: `file` is "system.caf" or "system.m4a".
struct System : SystemTrackRecorder {
    QString file;
    bool startsOk = true;
    bool writesAudio = true;
    float currentLevel = 0;
    bool failsWriting = false;
    QString path;

    QString fileName() const override { return file; }
    bool start(const QString& target) override {
        path = target;
        if (!startsOk)
            return false;
        const bool caf = file.endsWith(QLatin1String(".caf"));
        if (writesAudio || caf) // a float track's header is written at once
            AudioTestSupport::writeSignal(target,
                caf ? AudioTools::Writer::Format{AudioTools::Writer::Codec::pcmFloat, 48000, 2, 0}
                    : AudioTools::Writer::Format{AudioTools::Writer::Codec::aac, 48000, 2, 128000},
                writesAudio ? 1.0 : 0.0, AudioTestSupport::sine(0.2, 800));
        return true;
    }
    bool stop() override {
        if (!writesAudio && !file.endsWith(QLatin1String(".caf")))
            QFile::remove(path); // a writer that never started discards its file
        return startsOk && writesAudio;
    }
    float level() const override { return currentLevel; }
    bool writeFailed() const override { return failsWriting; }
};

// A system-audio recorder whose start waits until the test opens the gate, as a sound server
// that is slow to answer; it counts its stops.
struct GatedSystem : System {
    struct Gate {
        std::promise<void> open;
        std::shared_future<void> opened = open.get_future().share();
        std::atomic<bool> waiting{false};
        std::atomic<int> stops{0};
    };
    std::shared_ptr<Gate> gate = std::make_shared<Gate>();

    bool start(const QString& target) override {
        gate->waiting = true;
        gate->opened.wait();
        return System::start(target);
    }
    bool stop() override {
        ++gate->stops;
        return System::stop();
    }
};

inline System systemTrack(const char* file, bool startsOk = true, bool writesAudio = true) {
    System result;
    result.file = QString::fromLatin1(file);
    result.startsOk = startsOk;
    result.writesAudio = writesAudio;
    return result;
}

inline Recorders recorders(std::shared_ptr<MicControl> mic, QList<System> systems = {}) {
    Recorders result;
    result.microphone = [mic] { return std::make_unique<Mic>(mic); };
    for (const auto& system : systems)
        result.systemAudio.append([system] { return std::make_unique<System>(system); });
    return result;
}

inline Recorders recorders(std::shared_ptr<MicControl> mic, const GatedSystem& system) {
    auto result = recorders(std::move(mic));
    result.systemAudio.append([system] { return std::make_unique<GatedSystem>(system); });
    return result;
}

} // namespace FakeRecorders
