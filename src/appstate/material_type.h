#pragma once

#include <QString>

// What a file is, judged from its name's extension alone (in any case), as imports and drops
// decide where it goes.
namespace MaterialType {

// Audio or video: imported as a recording.
bool isRecording(const QString& path);
// Audio only.
bool isAudio(const QString& path);
// A picture: stored as a screenshot.
bool isImage(const QString& path);
// A mail message (.eml, .emlx, .msg).
bool isEmail(const QString& path);

} // namespace MaterialType
