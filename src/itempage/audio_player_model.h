#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include "itempage/playback_backend.h"
#include "itempage/waveform.h"
#include "library/file_io.h"

// The player of one item's audio: whether it plays, where it is, how long the recording is,
// and its waveform. It knows nothing of items: it is given the audio file and the waveform
// cache file. Lives on the GUI thread; only the waveform is computed elsewhere.
class AudioPlayerModel : public QObject {
    Q_OBJECT
public:
    explicit AudioPlayerModel(
        PlaybackBackendFactory backends = mediaPlayerBackend, QObject* parent = nullptr);
    ~AudioPlayerModel() override;

    static constexpr int bars = Waveform::kBars;

    const QList<float>& samples() const { return m_samples; }
    bool playing() const { return m_playing; }
    double time() const { return m_time; }
    double duration() const { return m_duration; }
    // The share played, 0…1; 0 while the duration is unknown.
    double progress() const;
    std::optional<QString> loadedPath() const { return m_loadedPath; }

    // Prepares playback of the file and its waveform: from the cache when it holds a whole
    // waveform and is not older than the file, else computed in the background and cached.
    // Loading the file already loaded does nothing unless it was written or replaced since; a
    // newer load makes the results of an older one count for nothing.
    void load(const QString& audioPath, const QString& cachePath);
    // Pause when playing; otherwise play, from the start when at the end.
    void toggle();
    // Jumps to `seconds` (clamped to the recording); starts playing when `play` is true.
    void seek(double seconds, bool play);
    // Pauses and stops following the time; used when the page goes away.
    void stop();

signals:
    void samplesChanged();
    void playingChanged();
    void timeChanged();
    void durationChanged();

private:
    void tick(double seconds);
    void setPlaying(bool playing);
    void setTime(double seconds);

    PlaybackBackendFactory m_backends;
    std::unique_ptr<PlaybackBackend> m_player;
    QMetaObject::Connection m_observer;
    std::optional<QString> m_loadedPath;
    std::optional<FileIO::Version> m_loadedVersion;
    quint64 m_generation = 0; // of the latest load
    QList<float> m_samples;
    bool m_playing = false;
    double m_time = 0;
    double m_duration = 0;
};
