#include "library/paths.h"

#include <QDir>
#include <QFileInfo>

namespace Paths {

// Read from the home folder on every call: cheap, and a test that moves HOME gets a library of
// its own.
QString root() {
    return QDir::homePath() + QStringLiteral("/Vessamoor");
}

QString config() {
    return root() + QStringLiteral("/config.json");
}

QString sessions() {
    return root() + QStringLiteral("/sessions");
}

QString legacyRoot() {
    return QDir::homePath() + QStringLiteral("/tarnwickfold");
}

bool isPathComponent(const QString& name) {
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0'));
}

namespace {
bool isStrictlyInside(const QString& path, const QString& folder) {
    return path.startsWith(folder + u'/') && path.size() > folder.size() + 1;
}
} // namespace

std::optional<QString> resolveInItem(const QString& itemDir, const QString& relativePath) {
    if (relativePath.isEmpty() || relativePath.startsWith(u'/')
        || relativePath.contains(QChar(u'\0')))
        return std::nullopt;
    const auto folder = QDir::cleanPath(QDir(itemDir).absolutePath());
    const auto joined = QDir::cleanPath(folder + u'/' + relativePath);
    if (!isStrictlyInside(joined, folder))
        return std::nullopt;
    // A symbolic link inside the folder (the file itself or a folder on the way) may still
    // point elsewhere: the deepest part of the path that exists must really lie inside.
    auto existing = joined;
    while (existing != folder && !QFileInfo(existing).exists() && !QFileInfo(existing).isSymLink())
        existing = QFileInfo(existing).path();
    if (existing != folder) {
        const auto realFolder = QFileInfo(folder).canonicalFilePath();
        const auto realExisting = QFileInfo(existing).canonicalFilePath();
        if (realFolder.isEmpty() || !isStrictlyInside(realExisting, realFolder))
            return std::nullopt;
    }
    return joined;
}

QString withTildeHome(const QString& path) {
    const auto home = QDir::homePath();
    if (home.isEmpty() || home == u"/" || !path.startsWith(home))
        return path;
    const auto rest = path.mid(home.size());
    if (!rest.isEmpty() && !rest.startsWith(u'/'))
        return path; // "/home/ann2" is not inside "/home/ann"
    return u'~' + rest;
}

} // namespace Paths
