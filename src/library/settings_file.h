#pragma once

#include <optional>

#include <QByteArrayView>
#include <QStringList>

// The application's settings file as it lies on disk. QSettings takes most damage to it for
// settings never stored (random bytes read as a few odd keys, a file cut short as fewer keys) and
// tells a parse error only to the first reader in the process, keeping what it parsed for every
// later one; it also tells one for lines that harm nothing. Settings that must not pass a lost
// value for an absent one ask here as well.
namespace SettingsFile {

// The keys that the section `name` holds in the settings file at `path`, named as QSettings
// names them ("name/key"); none when the file or the section is absent. Nothing when the section
// may be damaged: the file cannot be read (no permission, a folder in its place), is empty, or is
// no text (control bytes other than white space, as random bytes hold); an unclosed section
// header could be the section's own cut short (the file ends "[na"); or a line of the section is
// neither a key with "=" before its value, a ";" or "#" comment nor blank, or holds control bytes
// or bytes that are no UTF-8. What lies outside the section is no concern of it, in whatever
// encoding: hand edits may leave stray words, headers without "]" and form feeds there. Line ends
// may be any, the last line may go without one and the text may start with a byte-order mark.
std::optional<QStringList> sectionKeys(const QString& path, QByteArrayView name);

} // namespace SettingsFile
