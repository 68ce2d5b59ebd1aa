#pragma once

#include <QString>

// Names of the files an upload is received into. The phone chooses them, so they are cleaned
// before they touch the file system, and numbered so that no two collide.
namespace UploadNames {

// Without control characters, "/" as "-", at most 200 UTF-8 bytes; "", "." and ".." become
// the fallback.
QString clean(const QString& name, const QString& fallback);
// The recording's file: its extension kept only when it names an audio type, else ".m4a".
QString recording(const QString& name);
// The photo at the 0-based position; its type is judged from its bytes later, not its name.
QString photo(const QString& name, int position);

} // namespace UploadNames
