#include "platform/xdg_base_dirs.h"

namespace XdgBaseDirs {

QString folder(const char* variable) {
    // Only "/" starts an absolute path here: Qt would also take ":" (its resources) for one.
    const auto value = qEnvironmentVariable(variable);
    return value.startsWith(u'/') ? value : QString();
}

void dropRelative() {
    for (const auto* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
             "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
        if (qEnvironmentVariableIsSet(variable) && folder(variable).isEmpty())
            qunsetenv(variable);
    }
}

} // namespace XdgBaseDirs
