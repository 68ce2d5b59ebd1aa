#pragma once

class QString;

// The application's settings file as it lies on disk. QSettings takes most damage to it for
// settings never stored (random bytes read as a few odd keys, a file cut short as fewer keys) and
// tells a parse error only to the first reader in the process, keeping what it parsed for every
// later one. Settings that must not pass a lost value for an absent one ask here as well.
namespace SettingsFile {

// Whether the file at `path` is whole: absent (nothing stored yet), or text whose every line
// QSettings reads as meant: a section header, a key with "=" before its value, a comment or a
// blank line. Line ends may be any, the last line may go without one and the text may start with
// a byte-order mark, as editors save a file. Not whole: a file that cannot be read (no
// permission, a folder in its place), an empty one, bytes that are no text, a section header that
// never closes, a key without "=" (as a file cut off in a key leaves it).
bool isWhole(const QString& path);

} // namespace SettingsFile
