#pragma once

#include <atomic>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>

#include "audio/audio_tools.h"
#include "platform/pulse_audio.h"

// One sound-server source recorded into an audio file. The server's samples are encoded on a
// thread of the recording's own, never inside the server's callback.
class SourceRecording {
public:
    struct Target {
        QString path;
        AudioTools::Writer::Format format;
        // The file is made with the first samples, so a capture that never delivered leaves
        // none; otherwise it is made before the capture starts.
        bool fileAtFirstSamples = false;
    };

    // Nothing is left open or written when it fails; the error is the file's or the server's.
    static std::expected<std::unique_ptr<SourceRecording>, QString> start(
        const PulseCapture::Options& source, const Target& target);
    ~SourceRecording();
    SourceRecording(const SourceRecording&) = delete;
    SourceRecording& operator=(const SourceRecording&) = delete;

    // Takes what the server still holds, then finishes the file. True when samples were
    // written. Safe to call again.
    bool stop();

    // Writing the file failed (a full disk, a file-size limit): samples from then on are lost,
    // those written before stay in the file.
    bool writeFailed() const { return m_writeFailed; }
    double seconds() const { return m_capture.seconds(); }
    float levelDb() const { return m_capture.levelDb(); }

private:
    explicit SourceRecording(Target target);
    void encode(std::unique_ptr<AudioTools::Writer> writer);

    Target m_target;
    PulseCapture m_capture;
    std::thread m_encoder;
    std::atomic<bool> m_wroteSamples{false};
    std::atomic<bool> m_writeFailed{false};
    bool m_stopped = false;
    std::mutex m_stopMutex;
    std::condition_variable m_stopRequested;
    bool m_stopping = false; // guarded by m_stopMutex
};
