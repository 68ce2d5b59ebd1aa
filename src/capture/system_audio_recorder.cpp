/*
 * Wraps a SourceRecording of the output monitor as the fallback system-audio track, keeping stop's
 * result in m_started.
 */
#include "capture/system_audio_recorder.h"

#include <QFile>

#include "capture/source_recording.h"

SystemAudioRecorder::SystemAudioRecorder() = default;

SystemAudioRecorder::~SystemAudioRecorder() {
    stop();
}

bool SystemAudioRecorder::start(const QString& path) {
    stop();
    m_started = false;
    const auto monitor = PulseAudio::outputMonitor();
    if (!monitor)
        return false;
    // Removed first because the new file only appears with audio, so an old one would otherwise
    // remain.
    QFile::remove(path);
    auto started = SourceRecording::start(
        {*monitor, sampleRate, channels, QStringLiteral("Vessamoor System Audio")},
        {path, {AudioTools::Writer::Codec::aac, sampleRate, channels, bitRate}, true});
    if (!started)
        return false;
    m_capture = std::move(*started);
    return true;
}

bool SystemAudioRecorder::stop() {
    if (m_capture) {
        // Kept so that later calls to stop return the same answer.
        m_started = m_capture->stop();
        m_capture.reset();
    }
    return m_started;
}

bool SystemAudioRecorder::writeFailed() const {
    return m_capture && m_capture->writeFailed();
}
