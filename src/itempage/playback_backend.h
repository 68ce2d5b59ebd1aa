#pragma once

#include <functional>
#include <memory>

#include <QObject>
#include <QString>

// What the item player needs of a media player: one file, play, pause, seek and a clock.
// The application plays through QMediaPlayer; tests hand the model a backend whose time they
// drive themselves.
class PlaybackBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void play() = 0;
    virtual void pause() = 0;
    // Moves to `seconds` exactly (no tolerance).
    virtual void seek(double seconds) = 0;

signals:
    // The playback position, every 0.1 s.
    void ticked(double seconds);
    // The length of the file, once known; only finite values are told.
    void durationKnown(double seconds);
    // Playback ended without being asked to: the file's end, a stop or an error.
    void halted();
};

// Builds the backend that plays one audio file.
using PlaybackBackendFactory = std::function<std::unique_ptr<PlaybackBackend>(const QString& path)>;

// QMediaPlayer with the system's audio output.
std::unique_ptr<PlaybackBackend> mediaPlayerBackend(const QString& path);

// Picks Qt Multimedia's FFmpeg back end unless QT_MEDIA_BACKEND names one; call at start, before
// any thread or multimedia object exists.
void chooseMediaBackend();

// Loads the media back end, its plugins and the audio output on another thread, once per
// process: the first player made on the GUI thread would otherwise stop the window for half a
// second. A player asked for meanwhile waits until it is done.
void warmUpMediaPlayback();
