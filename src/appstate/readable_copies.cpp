#include "appstate/readable_copies.h"

#include <cerrno>
#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "library/graphemes.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "platform/runtime_dir.h"

namespace ReadableCopies {

namespace {

// A file name's limit, less what the temporary a copy is written through adds to it:
// "." + the name + ".XXXXXX".
constexpr qsizetype kFileNameBytes = 255 - 8;

// The item's title as a file name: no folder separators, no control characters.
QString readableBaseName(const QString& title) {
    QString name;
    name.reserve(title.size());
    for (const auto c : title) {
        if (c.category() != QChar::Other_Control)
            name += c;
    }
    return name.replace(u'/', u'-').replace(u':', QStringLiteral(" -"));
}

// The names fileName() gives, and the temporary a copy fills before it takes such a name:
// "." + the name + "." + six letters or digits.
bool isCopyName(const QString& name) {
    static const QString copy = QStringLiteral(R"(.* – \d{1,2} \S+ \d{4}(?:\.[^.]+)?)");
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(%1|\.%1\.[A-Za-z0-9]{6})").arg(copy)));
    return pattern.match(name).hasMatch();
}

// "<cache>/Vessamoor-eksport"; empty without a private cache folder.
QString exportFolder() {
    const auto cache = RuntimeDir::cachePath();
    return cache.isEmpty() ? QString() : cache + QStringLiteral("/Vessamoor-eksport");
}

// Makes the folder unless it is there; 0, or the errno of the failure. A link in its place is
// refused: it may lead to any of the user's folders.
int makeFolder(const QString& path) {
    if (::mkdir(QFile::encodeName(path).constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    const QFileInfo info(path);
    if (info.isSymLink())
        return ELOOP;
    return info.isDir() ? 0 : ENOTDIR;
}

// A folder itself, not a symbolic link to one.
bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// The folder of the item's copies when it is there and no link; else empty.
QString itemFolder(const QString& itemId) {
    const auto top = exportFolder();
    if (top.isEmpty() || !Paths::isPathComponent(itemId) || !isRealFolder(top))
        return {};
    const auto folder = top + u'/' + itemId;
    return isRealFolder(folder) ? folder : QString();
}

// Removes the copies in `folder` that `goes` picks (links never), then the folder once empty;
// returns their paths.
QStringList removeCopiesIn(
    const QString& folder, const std::function<bool(const QFileInfo&)>& goes = {}) {
    QStringList removed;
    const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const auto& file : files) {
        if (isCopyName(file.fileName()) && (!goes || goes(file))
            && QFile::remove(file.absoluteFilePath()))
            removed.append(file.absoluteFilePath());
    }
    QDir().rmdir(folder);
    return removed;
}

} // namespace

std::optional<QString> fileName(
    const QString& title, const QDateTime& startedAt, const QString& extension) {
    const auto ending = QStringLiteral(" – ")
        + UILang::locale().toString(startedAt.toLocalTime(), QStringLiteral("d MMM yyyy"))
        + (extension.isEmpty() ? QString() : u'.' + extension);
    const auto room = kFileNameBytes - ending.toUtf8().size();
    if (room < 0)
        return std::nullopt;
    return Graphemes::fitUtf8(readableBaseName(title), room) + ending;
}

Made make(
    const QString& source, const QString& itemId, const QString& fileName, std::stop_token stop) {
    const auto top = exportFolder();
    if (top.isEmpty() || !Paths::isPathComponent(itemId))
        return std::unexpected(FileIO::WriteError{top, EACCES});
    const auto folder = top + u'/' + itemId;
    for (const auto& each : {top, folder}) {
        if (const int error = makeFolder(each))
            return std::unexpected(FileIO::WriteError{each, error});
    }
    const auto sourceVersion = FileIO::versionOf(source);
    if (!sourceVersion)
        return std::unexpected(FileIO::WriteError{source, ENOENT});
    const auto path = folder + u'/' + fileName;
    if (const auto copied = FileIO::copyAtomically(source, path, stop); !copied)
        return std::unexpected(copied.error());
    removeCopiesIn(folder, [&](const QFileInfo& file) { return file.fileName() != fileName; });
    const auto copyVersion = FileIO::versionOf(path);
    if (!copyVersion)
        return std::unexpected(FileIO::WriteError{path, ENOENT});
    return Copy{path, *sourceVersion, *copyVersion};
}

void removeOf(const QString& itemId) {
    if (const auto folder = itemFolder(itemId); !folder.isEmpty())
        removeCopiesIn(folder);
}

QStringList removeEarlier(const QDateTime& cutoff) {
    const auto top = exportFolder();
    if (top.isEmpty() || !isRealFolder(top))
        return {};
    QStringList removed;
    const auto folders = QDir(top).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const auto& folder : folders) {
        if (SessionMeta::isItemId(folder.fileName())) {
            removed += removeCopiesIn(folder.absoluteFilePath(),
                [&](const QFileInfo& file) { return file.lastModified() < cutoff; });
        }
    }
    return removed;
}

} // namespace ReadableCopies
