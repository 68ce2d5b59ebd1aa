#include "itempage/audio_player_model.h"

#include <algorithm>
#include <cmath>

#include <QFuture>
#include <QtConcurrent>

#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/when_finished.h"

namespace {

// Off the GUI thread: the file's waveform, stored for its next page here, since a synced write
// waits for the disk. Not stored when the file was replaced meanwhile: the cache would pass for
// the new one's.
QList<float> computeWaveform(const QString& audioPath, const QString& cachePath,
    const std::optional<FileIO::Version>& version) {
    auto samples = Waveform::compute(audioPath, AudioPlayerModel::bars);
    if (!samples.isEmpty() && FileIO::versionOf(audioPath) == version)
        Waveform::writeCache(cachePath, samples);
    return samples;
}

} // namespace

AudioPlayerModel::AudioPlayerModel(PlaybackBackendFactory backends, QObject* parent)
    : QObject(parent)
    , m_backends(std::move(backends)) {
}

AudioPlayerModel::~AudioPlayerModel() = default;

double AudioPlayerModel::progress() const {
    return m_duration > 0 ? std::min(m_time / m_duration, 1.0) : 0.0;
}

void AudioPlayerModel::load(const QString& audioPath, const QString& cachePath) {
    const auto version = FileIO::versionOf(audioPath);
    if (m_loadedPath == audioPath && m_loadedVersion == version)
        return;
    m_loadedPath = audioPath;
    m_loadedVersion = version;
    const auto generation = ++m_generation;

    // A file replaced since it was opened starts over with the new one.
    m_player.reset();
    setPlaying(false);
    setTime(0);
    if (m_duration != 0) {
        m_duration = 0;
        emit durationChanged();
    }
    m_player = m_backends(audioPath);
    m_observer = connect(m_player.get(), &PlaybackBackend::ticked, this, &AudioPlayerModel::tick);
    connect(m_player.get(), &PlaybackBackend::durationKnown, this, [this](double seconds) {
        if (!std::isfinite(seconds) || seconds == m_duration)
            return;
        m_duration = seconds;
        emit durationChanged();
    });
    // Whatever ends playback by itself (the file's end, a stop, an error) ends `playing` too,
    // so the button never offers pause while nothing plays.
    connect(m_player.get(), &PlaybackBackend::halted, this, [this] { setPlaying(false); });

    // A cache older than the file was taken from an earlier recording in its place.
    const auto cacheVersion = FileIO::versionOf(cachePath);
    const bool cacheCurrent
        = cacheVersion && (!version || cacheVersion->modifiedNs >= version->modifiedNs);
    if (auto cached = cacheCurrent ? Waveform::readCache(cachePath, bars) : std::nullopt) {
        m_samples = std::move(*cached);
        emit samplesChanged();
        return;
    }
    if (!m_samples.isEmpty()) {
        m_samples.clear();
        emit samplesChanged();
    }
    whenFinished(QtConcurrent::run(BackgroundPool::instance(), computeWaveform, audioPath, cachePath, version), this,
        [this, generation](const QList<float>& samples) {
            if (generation != m_generation)
                return; // a later load has taken over
            m_samples = samples;
            emit samplesChanged();
        });
}

void AudioPlayerModel::tick(double seconds) {
    setTime(seconds);
    if (m_duration > 0 && seconds >= m_duration - 0.05)
        setPlaying(false);
}

void AudioPlayerModel::toggle() {
    if (!m_player)
        return;
    if (m_playing) {
        m_player->pause();
    } else {
        if (m_duration > 0 && m_time >= m_duration - 0.1)
            m_player->seek(0);
        m_player->play();
    }
    setPlaying(!m_playing);
}

void AudioPlayerModel::seek(double seconds, bool play) {
    if (!m_player)
        return;
    if (m_duration > 0)
        seconds = std::min(seconds, m_duration);
    if (!(seconds >= 0))
        seconds = 0;
    m_player->seek(seconds);
    setTime(seconds);
    if (play && !m_playing) {
        m_player->play();
        setPlaying(true);
    }
}

void AudioPlayerModel::stop() {
    if (m_player)
        m_player->pause();
    setPlaying(false);
    disconnect(m_observer);
}

void AudioPlayerModel::setPlaying(bool playing) {
    if (m_playing == playing)
        return;
    m_playing = playing;
    emit playingChanged();
}

void AudioPlayerModel::setTime(double seconds) {
    if (m_time == seconds)
        return;
    m_time = seconds;
    emit timeChanged();
}
