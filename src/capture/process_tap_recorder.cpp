/*
 * Records the default output's monitor into a float file through one SourceRecording at a time:
 * start stops any earlier capture first, and stop remembers whether frames were written.
 */
#include "capture/process_tap_recorder.h"

#include "capture/level_meter.h"
#include "capture/source_recording.h"

ProcessTapRecorder::ProcessTapRecorder() = default;

// Stopping here releases the capture along with the recorder.
ProcessTapRecorder::~ProcessTapRecorder() {
    stop();
}

bool ProcessTapRecorder::start(const QString& path) {
    stop();
    // Cleared so that a failed start later reports no audio written.
    m_wroteFrames = false;
    auto started = SourceRecording::start(
        {PulseCapture::defaultMonitor, sampleRate, channels, QStringLiteral("Vessamoor Tap")},
        {path, {AudioTools::Writer::Codec::pcmFloat, sampleRate, channels, 0}});
    if (!started)
        return false;
    m_capture = std::move(*started);
    return true;
}

bool ProcessTapRecorder::stop() {
    if (m_capture) {
        // Kept so that a repeated stop, with no capture left, still reports the same result.
        m_wroteFrames = m_capture->stop();
        m_capture.reset();
    }
    return m_wroteFrames;
}

bool ProcessTapRecorder::writeFailed() const {
    return m_capture && m_capture->writeFailed();
}

float ProcessTapRecorder::level() const {
    return m_capture ? LevelMeter::fromPower(m_capture->levelDb()) : 0.0f;
}
