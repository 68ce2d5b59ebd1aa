#pragma once

#include <optional>

#include <QString>

// The locations of the library, under the home folder.
namespace Paths {

// The library folder: ~/Vessamoor.
QString root();
// The configuration document: ~/Vessamoor/config.json.
QString config();
// The folder of item folders, one per item id: ~/Vessamoor/sessions.
QString sessions();
// The library folder of the former version: ~/tarnwickfold (moved into root() once).
QString legacyRoot();

// True when a name from outside (an id, a file name) can be used as one path component:
// not empty, no "/", not "." or "..", no NUL.
bool isPathComponent(const QString& name);

// The full path of a name read from an item's files (audioFile, a screenshot's file, an
// entry of files) inside the item folder `itemDir`; nullopt when it is empty, absolute, or
// leads outside the folder (through ".." or a symbolic link).
std::optional<QString> resolveInItem(const QString& itemDir, const QString& relativePath);

// A picked path as settings store it: a leading home folder (followed by "/" or the end)
// written as "~"; the home folder's path elsewhere in the path is left alone.
QString withTildeHome(const QString& path);

} // namespace Paths
