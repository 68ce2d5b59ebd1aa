#include "itempage/playback_backend.h"

#include <cmath>
#include <utility>

#include <QAudioOutput>
#include <QFuture>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include "library/background_pool.h"

namespace {

// How long after its page is built a player opens its file.
constexpr int kOpenAfterMs = 50;

// The warm-up, once started; the back end is not loaded from two threads at once.
QFuture<void>& warmUp() {
    static QFuture<void> future;
    return future;
}

class MediaPlayerBackend : public PlaybackBackend {
public:
    explicit MediaPlayerBackend(const QString& path)
        : m_path(path) {
        m_player.setAudioOutput(&m_output);
        // Opening the file probes it on this thread: the page that plays it is shown and
        // painted first, each in its own turn of the event loop (PageStack).
        m_opening.setSingleShot(true);
        m_opening.setInterval(kOpenAfterMs);
        connect(&m_opening, &QTimer::timeout, this, &MediaPlayerBackend::open);
        m_opening.start();
        connect(&m_player, &QMediaPlayer::durationChanged, this, [this](qint64 ms) {
            if (ms > 0)
                emit durationKnown(double(ms) / 1000.0);
        });
        connect(&m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                if (state == QMediaPlayer::StoppedState)
                    emit halted();
            });
        connect(&m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
                    emit halted();
            });
        connect(&m_player, &QMediaPlayer::errorOccurred, this, [this] { emit halted(); });
        m_clock.setInterval(100);
        connect(&m_clock, &QTimer::timeout, this,
            [this] { emit ticked(double(m_player.position()) / 1000.0); });
        m_clock.start();
    }

    void play() override {
        open();
        m_player.play();
    }
    void pause() override { m_player.pause(); }
    void seek(double seconds) override {
        open();
        m_player.setPosition(qint64(std::llround(seconds * 1000.0)));
    }

private:
    void open() {
        m_opening.stop();
        if (m_player.source().isEmpty())
            m_player.setSource(QUrl::fromLocalFile(m_path));
    }

    QString m_path;
    QAudioOutput m_output;
    QMediaPlayer m_player;
    QTimer m_clock;
    QTimer m_opening;
};

} // namespace

std::unique_ptr<PlaybackBackend> mediaPlayerBackend(const QString& path) {
    warmUp().waitForFinished();
    return std::make_unique<MediaPlayerBackend>(path);
}

void chooseMediaBackend() {
    // FFmpeg's back end runs on the libraries the application already loads for its audio files.
    // GStreamer's adds about 20 MB and, on a profile without its plugin registry, forks a plugin
    // scanner from a process that may hold the whole library: every page of it written to
    // afterwards is copied, which stops the window for a moment on each page that follows.
    if (!qEnvironmentVariableIsSet("QT_MEDIA_BACKEND"))
        qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

void warmUpMediaPlayback() {
    static bool started = false;
    if (std::exchange(started, true))
        return;
    warmUp() = QtConcurrent::run(BackgroundPool::instance(), [] {
        QAudioOutput output;
        QMediaPlayer player;
        player.setAudioOutput(&output);
    });
}
