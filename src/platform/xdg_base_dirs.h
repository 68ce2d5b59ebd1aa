#pragma once

#include <QString>

// The freedesktop.org base-directory variables ("XDG_DATA_HOME", "XDG_CONFIG_HOME",
// "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"). Their rules say that a relative path
// in one is invalid and to be ignored, as if the variable were unset.
namespace XdgBaseDirs {

// The variable's folder; empty when it is unset, empty or relative.
QString folder(const char* variable);

// Unsets each of the variables that holds a relative path, so that what reads them without
// asking here (Qt's trash and settings, the processing script and every other child) falls back
// to the defaults as well. Called first thing in main, before any thread starts.
void dropRelative();

} // namespace XdgBaseDirs
