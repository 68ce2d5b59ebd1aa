/*
 * Wraps a SourceRecording that captures one mono AAC stream from the sound server into a
 * fragmented file. The recorder owns at most one capture. start() refuses a second one, stop()
 * ends and destroys it, and the queries fall back to neutral values when there is none.
 */
#include "capture/audio_recorder.h"

#include "capture/source_recording.h"
#include "library/localization.h"

QString RecorderError::description() const {
    const auto text = [this] {
        switch (code) {
        case micDenied:
            return L(QStringLiteral("Brak dostępu do mikrofonu. Podłącz lub włącz mikrofon w "
                                    "Ustawienia systemowe → Dźwięk → Wejście."));
        case diskFull:
            return L(QStringLiteral("Na dysku zabrakło miejsca. Zwolnij miejsce na dysku i "
                                    "spróbuj ponownie."));
        case failedToStart:
            break;
        }
        return L(QStringLiteral("Nie udało się rozpocząć nagrywania."));
    }();
    // The sound server's or the file's own words are appended in parentheses, as in "text
    // (reason)", only when there are any.
    return reason.isEmpty() ? text : text + QStringLiteral(" (") + reason + QStringLiteral(")");
}

AudioRecorder::AudioRecorder() = default;

AudioRecorder::~AudioRecorder() {
    stop();
}

bool AudioRecorder::hasMicAccess() {
    return PulseAudio::hasInputSource();
}

std::expected<void, RecorderError> AudioRecorder::start(const QString& path) {
    // A recording that is already running is refused rather than replaced.
    if (m_capture)
        return std::unexpected(RecorderError{RecorderError::failedToStart, {}});
    // An empty source name and the fragmented flag set to true are passed to SourceRecording
    // together with the recorder's own rate and bit rate.
    auto started = SourceRecording::start({QString(), sampleRate, 1, QStringLiteral("Vessamoor")},
        {path, {AudioTools::Writer::Codec::aac, sampleRate, 1, bitRate, true}});
    if (!started)
        return std::unexpected(RecorderError{RecorderError::failedToStart, started.error()});
    m_capture = std::move(*started);
    return {};
}

double AudioRecorder::stop() {
    if (!m_capture)
        return 0.0;
    // Stopped before the length is read, so the seconds include the samples taken from the sound
    // server during the stop.
    m_capture->stop();
    const auto seconds = m_capture->seconds();
    // Destroying the capture ends it for good; later calls see no capture and return neutral
    // values.
    m_capture.reset();
    return seconds;
}

double AudioRecorder::currentTime() const {
    return m_capture ? m_capture->seconds() : 0.0;
}

bool AudioRecorder::writeFailed() const {
    return m_capture && m_capture->writeFailed();
}

float AudioRecorder::averagePower() const {
    // -160 dBFS stands for silence while nothing records.
    return m_capture ? m_capture->levelDb() : -160.0f;
}
