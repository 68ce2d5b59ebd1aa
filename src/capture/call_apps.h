#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/pulse_streams.h"

// Which programs that record audio input are calls: audio and video call applications, web
// browsers (a meeting in a tab) and the phone. The display names are shown as they stand in
// every interface language.
namespace CallApps {

// The call's display name when the stream belongs to a known call application: by its
// application id (equal to a known id, or that id followed by "." and more, as helper
// processes are named), else by its application, binary or process name (letter case
// ignored); a phone process, or the process that TWF_CALLTEST_PROC names, counts as "telefon".
std::optional<QString> displayName(const PulseStreams::RecordingStream& stream);

// Display names of the calls among the streams, one per process in the order first seen:
// only streams that take input now (not paused, not from an output's monitor) of another
// process with a known process id.
QStringList usingMic(const QList<PulseStreams::RecordingStream>& streams, qint64 ownPid);

// "<process id> <process name>" (or "?" for no name) per process that takes input now; this
// process included.
QStringList allMicUsers(const QList<PulseStreams::RecordingStream>& streams);

// The same two lists for what the sound server reports now; empty when it cannot be asked.
QStringList usingMicNow();
QStringList allMicUsersNow();

} // namespace CallApps
