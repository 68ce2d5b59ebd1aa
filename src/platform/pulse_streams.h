#pragma once

#include <expected>
#include <optional>

#include <QList>
#include <QString>

// The recording streams (source outputs) that programs hold open on the sound server: who
// uses audio input right now. Only reads the server's lists; never touches any audio.
namespace PulseStreams {

struct RecordingStream {
    std::optional<qint64> pid; // "application.process.id"; absent for the server's own streams
    QString processName; // the short name the system gives the process, else its binary
    QString applicationName; // "application.name"
    QString binary; // "application.process.binary"
    QString applicationId; // "application.id", else a sandbox's app id; may be empty
    bool corked = false; // paused: not taking input now
    bool fromMonitor = false; // records what an output plays, not an input
};

// Every recording stream, in the server's order; the error is the server's own description
// (no server, no answer in time).
std::expected<QList<RecordingStream>, QString> recordingStreams();

// The name the system gives a process ("comm"); empty when it cannot be read.
QString processName(qint64 pid);

} // namespace PulseStreams
