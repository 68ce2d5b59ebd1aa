#include "capture/audio_recorder.h"

#include <vector>

#include <QFile>

#include "audio/audio_tools.h"
#include "library/localization.h"
#include "platform/pulse_audio.h"

QString RecorderError::description() const {
    const auto text = code == micDenied
        ? L(QStringLiteral("Brak dostępu do mikrofonu. Podłącz lub włącz mikrofon w Ustawienia "
                           "systemowe → Dźwięk → Wejście."))
        : L(QStringLiteral("Nie udało się rozpocząć nagrywania."));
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
    if (m_capture)
        return std::unexpected(RecorderError{RecorderError::failedToStart, {}});
    auto writer = AudioTools::Writer::create(
        path, {AudioTools::Writer::Codec::aac, sampleRate, 1, bitRate, true});
    if (!writer)
        return std::unexpected(
            RecorderError{RecorderError::failedToStart, writer.error().description()});

    auto capture = std::make_unique<PulseCapture>();
    if (auto started = capture->start({QString(), sampleRate, 1, QStringLiteral("Vessamoor")});
        !started) {
        writer->reset();
        QFile::remove(path);
        return std::unexpected(RecorderError{RecorderError::failedToStart, started.error()});
    }

    m_capture = std::move(capture);
    m_writeFailed = false;
    m_encoder = std::thread([this, capture = m_capture.get(), writer = std::move(*writer)] {
        std::vector<float> samples;
        while (capture->read(samples)) {
            // After a failed write the samples are still taken, so they do not pile up.
            if (!m_writeFailed && !writer->write(samples))
                m_writeFailed = true;
        }
        if (!writer->finish())
            m_writeFailed = true;
    });
    return {};
}

double AudioRecorder::stop() {
    if (!m_capture)
        return 0.0;
    m_capture->stop();
    m_encoder.join();
    const auto seconds = m_capture->seconds();
    m_capture.reset();
    return seconds;
}

double AudioRecorder::currentTime() const {
    return m_capture ? m_capture->seconds() : 0.0;
}

float AudioRecorder::averagePower() const {
    return m_capture ? m_capture->levelDb() : -160.0f;
}
