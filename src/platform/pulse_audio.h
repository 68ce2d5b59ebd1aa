#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

// The sound server (PulseAudio, or PipeWire through pipewire-pulse): the only place that talks
// to it. Nothing here ever starts a sound server.
namespace PulseAudio {

// Whether the server is reachable and offers an input that is not a monitor of an output;
// this stands for microphone access.
bool hasInputSource();

} // namespace PulseAudio

// Captures one source as 32-bit float samples. The server delivers small fragments on its own
// thread; they are only queued there (plus a running level), and a consumer thread takes them
// with read(). Time is counted from the frames received, never from the wall clock.
class PulseCapture {
public:
    // The monitor of the default output: what the computer plays.
    static inline const QString defaultMonitor = QStringLiteral("@DEFAULT_MONITOR@");

    struct Options {
        QString source; // empty: the default input
        int sampleRate = 48000;
        int channels = 1;
        QString streamName = QStringLiteral("Vessamoor");
    };

    PulseCapture();
    ~PulseCapture();
    PulseCapture(const PulseCapture&) = delete;
    PulseCapture& operator=(const PulseCapture&) = delete;

    // Connects and starts capturing; the error is the server's own description.
    std::expected<void, QString> start(const Options& options);

    // Takes what the server still holds for us up to this moment, then disconnects. Safe in
    // any state; read() returns the remaining samples and then false.
    void stop();

    // Blocks until samples arrive or the capture has ended; replaces `interleaved` with all
    // queued samples. False once the capture has ended and nothing is left.
    bool read(std::vector<float>& interleaved);

    qint64 frames() const { return m_frames.load(); }
    double seconds() const;
    // Average power of channel 0 over the last tenth of a second, in dBFS.
    float levelDb() const { return m_levelDb.load(); }

    struct Private;

private:
    void deliver(const float* samples, size_t count);
    // On the server's thread after each piece: counts the drain at stop, else rests briefly
    // once it has caught up with the server.
    void afterPieces(std::chrono::steady_clock::time_point arrived);
    void finish();

    std::unique_ptr<Private> m_d;
    Options m_options;

    std::mutex m_queueMutex;
    std::condition_variable m_queueChanged;
    std::vector<float> m_queue;
    bool m_ended = true;
    int m_deliveriesSinceStop = -1; // waited-for pieces, once stop() has asked for the rest

    std::atomic<qint64> m_frames{0};
    std::atomic<float> m_levelDb{-160.0f};
    double m_windowSquares = 0; // only touched on the server's thread
    qint64 m_windowFrames = 0;
    std::chrono::steady_clock::time_point m_lastPiece; // server's thread only
    std::chrono::steady_clock::time_point m_pauseEnded; // server's thread only
};

namespace PulseAudio {

// The source name of what the computer plays, looked up rather than left to the server: the
// default output's monitor, else the monitor of an output playing now, else of the first one.
// Absent when the server cannot be reached or has no output.
std::optional<QString> outputMonitor();

} // namespace PulseAudio
