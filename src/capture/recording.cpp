#include "capture/recording.h"

#include <QFile>

#include "audio/audio_tools.h"

namespace {

QString inDir(const QString& dir, const QString& name) {
    return dir + QLatin1Char('/') + name;
}

} // namespace

Recorders Recorders::standard() {
    return {&AudioRecorder::hasMicAccess, [] { return std::make_unique<AudioRecorder>(); }, {}};
}

Recording::Recording(QString dir, std::unique_ptr<AudioRecorder> microphone,
    QList<std::function<std::unique_ptr<SystemTrackRecorder>()>> systemAudio)
    : m_dir(std::move(dir))
    , m_microphone(std::move(microphone))
    , m_systemFactories(std::move(systemAudio)) {
}

Recording::~Recording() {
    m_microphone->stop();
    if (m_system)
        m_system->stop();
}

std::expected<std::unique_ptr<Recording>, RecorderError> Recording::start(
    const Recorders& recorders, const QString& dir) {
    auto microphone = recorders.microphone();
    if (auto started = microphone->start(inDir(dir, QStringLiteral("mic.m4a"))); !started)
        return std::unexpected(started.error());
    return std::unique_ptr<Recording>(
        new Recording(dir, std::move(microphone), recorders.systemAudio));
}

bool Recording::startSystemAudio() {
    for (const auto& make : m_systemFactories) {
        auto recorder = make();
        if (!recorder)
            continue;
        if (recorder->start(inDir(m_dir, recorder->fileName()))) {
            m_system = std::move(recorder);
            return true;
        }
        recorder->stop(); // releases whatever the failed start left
    }
    return false;
}

std::optional<QString> Recording::systemBackend() const {
    if (!m_system)
        return std::nullopt;
    return m_system->fileName().endsWith(QLatin1String(".caf")) ? QStringLiteral("tap")
                                                                : QStringLiteral("sck");
}

double Recording::currentTime() const {
    return m_microphone->currentTime();
}

float Recording::micPower() const {
    return m_microphone->averagePower();
}

float Recording::systemLevel() const {
    return m_system ? m_system->level() : 0.0f;
}

double Recording::stopMicrophone() {
    return m_microphone->stop();
}

void Recording::finishAudio() {
    if (!m_system) {
        mixRecording(m_dir, false);
        return;
    }
    const bool wrote = m_system->stop();
    // After a float track that was written the mix is tried even when the conversion failed:
    // an older system.m4a may be there.
    if (wrote && m_system->fileName().endsWith(QLatin1String(".caf")))
        convertCAF(m_dir);
    m_system.reset();
    mixRecording(m_dir, wrote);
}

double Recording::finishInterrupted(const QString& dir) {
    const auto mic = inDir(dir, QStringLiteral("mic.m4a"));
    const auto system = inDir(dir, QStringLiteral("system.m4a"));
    const auto audio = inDir(dir, QStringLiteral("audio.m4a"));
    if (QFile::exists(inDir(dir, QStringLiteral("system.caf"))))
        convertCAF(dir);
    if (!(QFile::exists(mic) && QFile::exists(system) && AudioTools::mix(mic, system, audio))) {
        QFile::remove(audio);
        AudioTools::convertToM4A(mic, audio);
    }
    return AudioTools::readableSeconds(mic);
}

bool Recording::convertCAF(const QString& dir) {
    const auto source = inDir(dir, QStringLiteral("system.caf"));
    if (!AudioTools::convertToM4A(source, inDir(dir, QStringLiteral("system.m4a"))))
        return false;
    QFile::remove(source);
    return true;
}

void Recording::mixRecording(const QString& dir, bool withSystem) {
    const auto mic = inDir(dir, QStringLiteral("mic.m4a"));
    const auto system = inDir(dir, QStringLiteral("system.m4a"));
    const auto audio = inDir(dir, QStringLiteral("audio.m4a"));
    if (QFile::exists(mic) && withSystem && QFile::exists(system)
        && AudioTools::mix(mic, system, audio))
        return;
    QFile::remove(audio);
    QFile::copy(mic, audio);
}
