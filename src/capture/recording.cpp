#include "capture/recording.h"

#include <algorithm>

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QtConcurrent>

#include "audio/audio_tools.h"
#include "capture/process_tap_recorder.h"
#include "capture/system_audio_recorder.h"
#include "library/background_pool.h"

namespace {

constexpr qint64 kFinishMargin = 1024 * 1024;

QString inDir(const QString& dir, const QString& name) {
    return dir + QLatin1Char('/') + name;
}

// The microphone's file as the note's audio: a copy, or on a full disk, which has no room for
// one, the same bytes under a second name (every writer of "audio.m4a" replaces the file rather
// than writing into it).
void keepMicAsAudio(const QString& dir) {
    const auto mic = inDir(dir, QStringLiteral("mic.m4a"));
    const auto audio = inDir(dir, QStringLiteral("audio.m4a"));
    QFile::remove(audio);
    if (!QFile::copy(mic, audio))
        ::link(QFile::encodeName(mic).constData(), QFile::encodeName(audio).constData());
}

// Judged on the folder that holds the item's, which is there even when a full disk kept the
// item's own from being made.
bool hasRoomToStart(const QString& dir) {
    QStorageInfo volume(QFileInfo(dir).absolutePath());
    volume.refresh();
    return !volume.isValid() || volume.bytesAvailable() >= kFinishMargin;
}

QString backendOf(const SystemTrackRecorder& recorder) {
    return recorder.fileName().endsWith(QLatin1String(".caf")) ? QStringLiteral("tap")
                                                               : QStringLiteral("sck");
}

} // namespace

Recorders Recorders::standard() {
    return {&AudioRecorder::hasMicAccess, [] { return std::make_unique<AudioRecorder>(); },
        {[] { return std::make_unique<ProcessTapRecorder>(); },
            [] { return std::make_unique<SystemAudioRecorder>(); }}};
}

bool SystemTrack::install(std::unique_ptr<SystemTrackRecorder> recorder, const QString& path) {
    {
        const std::lock_guard lock(m_mutex);
        if (!m_closed) {
            m_recorder = std::move(recorder);
            return true;
        }
    }
    recorder->stop();
    QFile::remove(path);
    return false;
}

std::unique_ptr<SystemTrackRecorder> SystemTrack::close() {
    const std::lock_guard lock(m_mutex);
    m_closed = true;
    return std::move(m_recorder);
}

bool SystemTrack::isClosed() const {
    const std::lock_guard lock(m_mutex);
    return m_closed;
}

std::optional<QString> SystemTrack::backend() const {
    const std::lock_guard lock(m_mutex);
    return m_recorder ? std::optional(backendOf(*m_recorder)) : std::nullopt;
}

float SystemTrack::level() const {
    const std::lock_guard lock(m_mutex);
    return m_recorder ? m_recorder->level() : 0.0f;
}

bool SystemTrack::writeFailed() const {
    const std::lock_guard lock(m_mutex);
    return m_recorder && m_recorder->writeFailed();
}

Recording::Recording(QString dir, std::unique_ptr<AudioRecorder> microphone,
    QList<std::function<std::unique_ptr<SystemTrackRecorder>()>> systemAudio)
    : m_dir(std::move(dir))
    , m_microphone(std::move(microphone))
    , m_systemFactories(std::move(systemAudio)) {
}

Recording::~Recording() {
    m_microphone->stop();
    if (auto system = m_system->close())
        system->stop();
    if (m_stoppedSystem)
        m_stoppedSystem->stop();
}

std::expected<std::unique_ptr<Recording>, RecorderError> Recording::start(
    const Recorders& recorders, const QString& dir) {
    auto microphone = recorders.microphone();
    if (auto started = microphone->start(inDir(dir, QStringLiteral("mic.m4a"))); !started) {
        // The file's own words ("cannot create the audio file") would not name the disk.
        if (started.error().code == RecorderError::failedToStart && !hasRoomToStart(dir))
            return std::unexpected(RecorderError{RecorderError::diskFull, {}});
        return std::unexpected(started.error());
    }
    return std::unique_ptr<Recording>(
        new Recording(dir, std::move(microphone), recorders.systemAudio));
}

QFuture<std::optional<QString>> Recording::startSystemAudio() {
    return QtConcurrent::run(BackgroundPool::instance(), 
        [track = m_system, factories = m_systemFactories, dir = m_dir]() -> std::optional<QString> {
            for (const auto& make : factories) {
                if (track->isClosed())
                    return std::nullopt;
                auto recorder = make();
                if (!recorder)
                    continue;
                const auto path = inDir(dir, recorder->fileName());
                if (!recorder->start(path)) {
                    recorder->stop(); // releases whatever the failed start left
                    continue;
                }
                const auto backend = backendOf(*recorder);
                if (!track->install(std::move(recorder), path))
                    return std::nullopt;
                return backend;
            }
            return std::nullopt;
        });
}

std::optional<QString> Recording::systemBackend() const {
    return m_system->backend();
}

double Recording::currentTime() const {
    return m_microphone->currentTime();
}

float Recording::micPower() const {
    return m_microphone->averagePower();
}

float Recording::systemLevel() const {
    return m_system->level();
}

bool Recording::writeFailed() const {
    return m_microphone->writeFailed() || m_system->writeFailed();
}

double Recording::stopMicrophone() {
    m_stoppedSystem = m_system->close();
    return m_microphone->stop();
}

void Recording::finishAudio() {
    if (!m_stoppedSystem)
        m_stoppedSystem = m_system->close();
    auto system = std::move(m_stoppedSystem);
    if (!system) {
        mixRecording(m_dir, false);
        return;
    }
    const bool wrote = system->stop();
    const bool floatTrack = system->fileName().endsWith(QLatin1String(".caf"));
    system.reset();
    if (wrote && floatTrack) {
        finishFloatTrack(m_dir);
        return;
    }
    mixRecording(m_dir, wrote);
}

void Recording::finishFloatTrack(const QString& dir) {
    // The conversion and the mix both read the float track, side by side: the note's audio is
    // ready in the time of one encode.
    const auto mic = inDir(dir, QStringLiteral("mic.m4a"));
    const auto caf = inDir(dir, QStringLiteral("system.caf"));
    auto converted = QtConcurrent::run(BackgroundPool::instance(), [caf, dir] {
        return AudioTools::convertToM4A(caf, inDir(dir, QStringLiteral("system.m4a")));
    });
    const bool mixed
        = QFile::exists(mic) && AudioTools::mix(mic, caf, inDir(dir, QStringLiteral("audio.m4a")));
    if (converted.result())
        QFile::remove(caf);
    // When the mix failed it is tried again as usual, even when the conversion failed: an
    // older system.m4a may be there.
    if (!mixed)
        mixRecording(dir, true);
}

double Recording::finishInterrupted(const QString& dir) {
    const auto mic = inDir(dir, QStringLiteral("mic.m4a"));
    const auto system = inDir(dir, QStringLiteral("system.m4a"));
    const auto audio = inDir(dir, QStringLiteral("audio.m4a"));
    if (QFile::exists(inDir(dir, QStringLiteral("system.caf"))))
        convertCAF(dir);
    if (!(QFile::exists(mic) && QFile::exists(system) && AudioTools::mix(mic, system, audio))
        && !AudioTools::convertToM4A(mic, audio))
        keepMicAsAudio(dir);
    // The system track may have kept more than the microphone's last whole second.
    return std::max(AudioTools::readableSeconds(mic), AudioTools::readableSeconds(audio));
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
    keepMicAsAudio(dir);
}

bool Recording::hasRoomToFinish(const QString& dir) {
    const auto size
        = [&](const char* name) { return QFileInfo(inDir(dir, QLatin1String(name))).size(); };
    // The converted track takes about a twentieth of the float one and the mix about the
    // microphone's size: both allowed for generously, with a margin for the record, the status
    // and what processing writes first.
    const auto needed = size("system.caf") / 8 + size("mic.m4a") * 2 + kFinishMargin;
    QStorageInfo volume(dir);
    volume.refresh();
    return volume.isValid() && volume.bytesAvailable() >= needed;
}

bool Recording::hasUnconvertedTrack(const QString& dir) {
    return QFile::exists(inDir(dir, QStringLiteral("system.caf")));
}
