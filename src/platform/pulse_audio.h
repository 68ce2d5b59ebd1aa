#pragma once

#include <atomic>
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

// Captures one source as 32-bit float samples. A loop of our own takes the server's pieces on
// a thread of the capture's own, a batch about every tenth of a second; they are only queued
// there (plus a running level), and a consumer thread takes them with read(). Time is counted
// from the frames received, never from the wall clock.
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
    // The capture's thread: takes what the server sent, then rests so the next pieces gather.
    void run();
    void deliver(const float* samples, size_t count);
    // On the capture's thread after each piece: counts the drain at stop.
    void afterPiece();
    bool draining();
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
    // Only touched on the capture's thread:
    double m_windowSquares = 0;
    qint64 m_windowFrames = 0;
    bool m_caughtUp = false; // nothing was left to take when the loop last began to wait
};

namespace PulseAudio {

// The source name of what the computer plays, looked up rather than left to the server: the
// default output's monitor, else the monitor of an output playing now, else of the first one.
// Absent when the server cannot be reached or has no output.
std::optional<QString> outputMonitor();

} // namespace PulseAudio
