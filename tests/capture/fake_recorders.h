#pragma once

#include <atomic>
#include <chrono>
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
    // A sound server slow to hand over the last samples: stop() waits until the test releases
    // it, and notes when it gave up waiting (the release never came, so a caller waited on it).
    bool holdStop = false;
    std::promise<void> releaseStop;
    std::shared_future<void> stopReleased = releaseStop.get_future().share();
    std::atomic<bool> stopGaveUp = false;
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
        if (m_control->holdStop
            && m_control->stopReleased.wait_for(std::chrono::seconds(60))
                == std::future_status::timeout)
            m_control->stopGaveUp = true;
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

// A gate a test opens when it chooses; a waiter that is never let through gives up after a
// minute and says so, so a caller that wrongly waited shows as a failure, not a hang.
struct Gate {
    std::promise<void> open;
    std::shared_future<void> opened = open.get_future().share();
    std::atomic<bool> waiting{false};
    std::atomic<bool> gaveUp{false};
    std::atomic<bool> passed{false};
    std::atomic<int> stops{0};

    void pass() {
        waiting = true;
        if (opened.wait_for(std::chrono::seconds(60)) == std::future_status::timeout)
            gaveUp = true;
        passed = true;
    }
};

// A system-audio recorder whose start waits until the test opens the gate, as a sound server
// that is slow to answer, before the recorder it wraps starts; it counts its stops.
class GatedRecorder : public SystemTrackRecorder {
public:
    GatedRecorder(std::unique_ptr<SystemTrackRecorder> inner, std::shared_ptr<Gate> gate)
        : m_inner(std::move(inner))
        , m_gate(std::move(gate)) { }
    QString fileName() const override { return m_inner->fileName(); }
    bool start(const QString& target) override {
        m_gate->pass();
        return m_inner->start(target);
    }
    bool stop() override {
        ++m_gate->stops;
        return m_inner->stop();
    }
    float level() const override { return m_inner->level(); }
    bool writeFailed() const override { return m_inner->writeFailed(); }

private:
    std::unique_ptr<SystemTrackRecorder> m_inner;
    std::shared_ptr<Gate> m_gate;
};

// Puts every system-audio recorder of `recorders` behind the one gate.
inline void gateSystemAudio(Recorders& recorders, const std::shared_ptr<Gate>& gate) {
    for (auto& make : recorders.systemAudio)
        make = [make, gate] { return std::make_unique<GatedRecorder>(make(), gate); };
}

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

} // namespace FakeRecorders
