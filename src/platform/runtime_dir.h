#pragma once

#include <QString>

// The private per-user folder for temporary files, sockets and hand-over files:
// $XDG_RUNTIME_DIR/vessamoor, else ~/.cache/vessamoor/tmp; created with mode 0700.
namespace RuntimeDir {

// The folder's path, created on first use; empty when it cannot be made private.
QString path();

// The private per-user cache folder, $XDG_CACHE_HOME/vessamoor (else ~/.cache/vessamoor), mode
// 0700, created on first use. Empty when it cannot be made private.
QString cachePath();

} // namespace RuntimeDir
