#pragma once

class QString;

// The application's settings file as it lies on disk. QSettings takes most damage to it for
// settings never stored (random bytes read as a few odd keys, a file cut short as fewer keys) and
// tells a parse error only to the first reader in the process, keeping what it parsed for every
// later one. Settings that must not pass a lost value for an absent one ask here as well.
namespace SettingsFile {

// Whether the file at `path` is whole: absent (nothing stored yet), or text as a settings file
// holds it, ending where a line ends. Not whole: a file that cannot be read (no permission, a
// folder in its place), an empty one, one cut off in a line, bytes that are no text, a section
// header that never closes.
bool isWhole(const QString& path);

} // namespace SettingsFile
