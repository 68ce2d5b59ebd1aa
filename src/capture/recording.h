#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <QFuture>
#include <QList>
#include <QString>

#include "capture/audio_recorder.h"

// A recorder of what the computer plays, writing one file into the item folder.
class SystemTrackRecorder {
public:
    virtual ~SystemTrackRecorder() = default;
    // "system.caf" (float PCM, converted to AAC when the recording ends) or "system.m4a".
    virtual QString fileName() const = 0;
    // False when it cannot start; the recording then goes on without it.
    virtual bool start(const QString& path) = 0;
    // Releases everything; true when any audio was written. Safe after a failed start.
    virtual bool stop() = 0;
    // The live level, 0…1, read by the meter on the GUI thread.
    virtual float level() const { return 0; }
    // Its file could not be written any further.
    virtual bool writeFailed() const { return false; }
};

// How a recording makes its recorders: fresh ones for each recording, so a recording still
// finishing never shares them with the next. Tests put stand-ins here.
struct Recorders {
    // Whether the microphone may be used at all.
    std::function<bool()> micAccess;
    std::function<std::unique_ptr<AudioRecorder>()> microphone;
    // Tried in order until one starts.
    QList<std::function<std::unique_ptr<SystemTrackRecorder>()>> systemAudio;

    // The microphone through the sound server; system audio from the default output's monitor,
    // else from the output's monitor looked up by name.
    static Recorders standard();
};

// The system-audio recorder of one recording, shared with its start running off the GUI thread.
// Once closed, a recorder that starts late is stopped and its file removed.
class SystemTrack {
public:
    // False when the track was closed meanwhile: the recorder has then been discarded.
    bool install(std::unique_ptr<SystemTrackRecorder> recorder, const QString& path);
    // The recorder, or nothing when none has started; no recorder is taken in afterwards.
    std::unique_ptr<SystemTrackRecorder> close();
    bool isClosed() const;
    // "tap" or "sck" while a recorder runs.
    std::optional<QString> backend() const;
    float level() const;
    bool writeFailed() const;

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<SystemTrackRecorder> m_recorder;
    bool m_closed = false;
};

// One recording's audio: the microphone into "mic.m4a" and, when wanted and possible, the
// system audio; at the end the note's "audio.m4a".
class Recording {
public:
    // Starts the microphone; nothing else is started when it fails. A failure on a disk with
    // no room left says so.
    static std::expected<std::unique_ptr<Recording>, RecorderError> start(
        const Recorders& recorders, const QString& dir);
    ~Recording();

    // Tries the system-audio recorders in order off the GUI thread: the backend of the one
    // that started, absent when none did or the recording stopped first (its late stream is
    // then stopped and its file removed).
    QFuture<std::optional<QString>> startSystemAudio();
    // "tap" for a float track converted at the end, "sck" for one written as AAC; absent
    // without system audio.
    std::optional<QString> systemBackend() const;

    const QString& dir() const { return m_dir; }
    double currentTime() const;
    float micPower() const;
    float systemLevel() const;
    // A track's file could not be written any further (a full disk): what it holds is kept,
    // the rest of the recording would be lost.
    bool writeFailed() const;

    // Ends the microphone recording, its length in seconds; a system-audio start still pending
    // from here on is cancelled.
    double stopMicrophone();

    // The slow end, run off the GUI thread after stopMicrophone(): stops the system audio,
    // converts it to AAC when needed and makes "audio.m4a".
    void finishAudio();

    // The audio of a recording cut off by a crash: the system track converted and mixed as
    // at a stop, else "audio.m4a" re-encoded from what "mic.m4a" still holds (a copy would
    // keep the cut-off end). Returns the seconds of audio that survived.
    static double finishInterrupted(const QString& dir);

    // The end of a recording whose float track was written: "system.m4a" converted from
    // "system.caf" (removed once converted) and, at the same time, "audio.m4a" mixed from it.
    static void finishFloatTrack(const QString& dir);
    // "system.caf" to "system.m4a", removing the source once converted.
    static bool convertCAF(const QString& dir);
    // "audio.m4a": the mix of "mic.m4a" and "system.m4a", or a copy of "mic.m4a" when there
    // is no system track or the mix fails. Nothing is made without "mic.m4a".
    static void mixRecording(const QString& dir, bool withSystem);

    // Whether the disk of a stopped recording has room to finish it: the float track's
    // conversion, the mix and the item's small files. Used to wait out a full disk.
    static bool hasRoomToFinish(const QString& dir);
    // A float system track is still waiting to be converted.
    static bool hasUnconvertedTrack(const QString& dir);

private:
    Recording(QString dir, std::unique_ptr<AudioRecorder> microphone,
        QList<std::function<std::unique_ptr<SystemTrackRecorder>()>> systemAudio);

    QString m_dir;
    std::unique_ptr<AudioRecorder> m_microphone;
    QList<std::function<std::unique_ptr<SystemTrackRecorder>()>> m_systemFactories;
    std::shared_ptr<SystemTrack> m_system = std::make_shared<SystemTrack>();
    std::unique_ptr<SystemTrackRecorder> m_stoppedSystem; // taken by stopMicrophone()
};
