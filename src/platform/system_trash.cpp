#include "platform/system_trash.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/xdg_base_dirs.h"

namespace SystemTrash {

namespace {

// Makes the folder with its missing parents; the trash itself is private to its owner.
bool makeFolder(const QString& path, QFile::Permissions permissions) {
    if (QFileInfo(path).isDir())
        return true;
    return QDir().mkpath(QFileInfo(path).path()) && QDir().mkdir(path, permissions);
}

bool makeHomeTrash() {
    const auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto trash = homeTrash();
    return makeFolder(trash, ownerOnly) && makeFolder(trash + QStringLiteral("/files"), ownerOnly)
        && makeFolder(trash + QStringLiteral("/info"), ownerOnly);
}

// A trash folder: the home trash, or a mount's "$top/.Trash/$uid" or "$top/.Trash-$uid".
bool isTrashFolder(const QDir& folder) {
    const auto uid = QString::number(::getuid());
    if (folder.canonicalPath() == QDir(homeTrash()).canonicalPath())
        return true;
    if (folder.dirName() == QStringLiteral(".Trash-") + uid)
        return true;
    auto parent = folder;
    return folder.dirName() == uid && parent.cdUp() && parent.dirName() == QStringLiteral(".Trash");
}

bool landedInTrash(const QString& pathInTrash) {
    const QFileInfo moved(pathInTrash);
    if (!moved.isAbsolute() || !(moved.exists() || moved.isSymLink()))
        return false;
    auto files = moved.dir();
    auto trash = files;
    return files.dirName() == QStringLiteral("files") && trash.cdUp() && isTrashFolder(trash);
}

} // namespace

QString homeTrash() {
    const auto data = XdgBaseDirs::folder("XDG_DATA_HOME");
    return (data.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : data)
        + QStringLiteral("/Trash");
}

std::optional<QString> moveToTrash(const QString& path) {
    QString pathInTrash;
    if (!makeHomeTrash() || !QFile::moveToTrash(path, &pathInTrash))
        return std::nullopt;
    if (landedInTrash(pathInTrash))
        return pathInTrash;
    // Put it back, and drop the record that was written beside the wrong folder.
    const QFileInfo moved(pathInTrash);
    if (!pathInTrash.isEmpty() && QDir().rename(pathInTrash, path)) {
        QFile::remove(QDir(moved.path() + QStringLiteral("/../info"))
                          .filePath(moved.fileName() + QStringLiteral(".trashinfo")));
    }
    return std::nullopt;
}

} // namespace SystemTrash
