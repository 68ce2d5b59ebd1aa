#pragma once

#include <optional>

#include <QString>

// The desktop's trash (the freedesktop.org trash: "files" and "info" under a trash folder).
namespace SystemTrash {

// The user's home trash: $XDG_DATA_HOME/Trash, ~/.local/share/Trash when that is unset or
// relative.
QString homeTrash();

// Moves a file or folder to the trash and returns where it now lies. The home trash's folders
// are made first, so a missing ~/.local/share cannot send the move elsewhere; a move that did
// not land in a trash's "files" folder is undone. nullopt when the path stays where it was.
// Qt finds the home trash from the environment itself, so XdgBaseDirs::dropRelative() has run.
std::optional<QString> moveToTrash(const QString& path);

} // namespace SystemTrash
