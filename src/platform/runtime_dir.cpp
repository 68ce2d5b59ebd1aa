/*
 * Builds each folder's path from an XDG variable, or from a home-based fallback, and hands it to
 * makePrivateFolder. That creates the folder, requires a real directory owned by the current user,
 * and sets mode 0700. A failed step yields an empty path.
 */
#include "platform/runtime_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>

#include "platform/xdg_base_dirs.h"

namespace {

bool makePrivateFolder(const QString& folder) {
    if (!QDir().mkpath(folder))
        return false;
    const QFileInfo info(folder);
    // A path that is a symlink, not a directory, or owned by another user is refused rather than
    // chmod'ed.
    if (info.isSymLink() || !info.isDir() || info.ownerId() != ::getuid())
        return false;
    return ::chmod(QFile::encodeName(folder).constData(), 0700) == 0;
}

} // namespace

namespace RuntimeDir {

QString path() {
    const auto runtime = XdgBaseDirs::folder("XDG_RUNTIME_DIR");
    // XDG_RUNTIME_DIR is used only when it names an existing directory.
    const auto folder = !runtime.isEmpty() && QFileInfo(runtime).isDir()
        ? runtime + QStringLiteral("/vessamoor")
        : QDir::homePath() + QStringLiteral("/.cache/vessamoor/tmp");
    return makePrivateFolder(folder) ? folder : QString();
}

QString cachePath() {
    const auto cache = XdgBaseDirs::folder("XDG_CACHE_HOME");
    const auto folder = (cache.isEmpty() ? QDir::homePath() + QStringLiteral("/.cache") : cache)
        + QStringLiteral("/vessamoor");
    return makePrivateFolder(folder) ? folder : QString();
}

} // namespace RuntimeDir
