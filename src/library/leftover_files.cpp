#include "library/leftover_files.h"

#include <algorithm>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>

#include "library/file_io.h"
#include "library/paths.h"

namespace Leftovers {

namespace {

// A pattern the whole name must match ("$" alone would let a trailing newline through).
QRegularExpression wholeName(const QString& pattern) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
}

bool matches(const QRegularExpression& pattern, const QString& name) {
    return pattern.match(name).hasMatch();
}

bool isCopyTemporary(const QString& fileName) {
    static const QRegularExpression pattern
        = wholeName(QStringLiteral(R"(qt_temp\.[A-Za-z0-9]{6})"));
    return matches(pattern, fileName);
}

// The folder's regular files, hidden ones included; symbolic links are never followed.
QFileInfoList filesIn(const QString& folder) {
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
}

QFileInfoList foldersIn(const QString& folder) {
    return QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

void removeFrom(const QFileInfoList& files, const QDateTime& cutoff, bool (*isOwn)(const QString&),
    QStringList& removed) {
    for (const auto& file : files) {
        if (isOwn(file.fileName()) && file.lastModified() < cutoff
            && QFile::remove(file.absoluteFilePath()))
            removed.append(file.absoluteFilePath());
    }
}

void removeBelow(const QString& folder, const QDateTime& cutoff, QStringList& removed) {
    QDirIterator walk(
        folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    QFileInfoList files;
    while (walk.hasNext()) {
        walk.next();
        files.append(walk.fileInfo());
    }
    removeFrom(files, cutoff, isTemporaryName, removed);
}

// --- item folders an import left unfinished ---

bool isScreenshotName(const QString& fileName) {
    static const QRegularExpression pattern = wholeName(QStringLiteral(R"(\d{3,}\.png)"));
    return matches(pattern, fileName);
}

// Whether anything in the folder, or below it to `depth` levels, changed since `cutoff`.
bool changedSince(const QString& folder, const QDateTime& cutoff, int depth = 2) {
    if (QFileInfo(folder).lastModified() >= cutoff)
        return true;
    const auto entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return std::any_of(entries.cbegin(), entries.cend(), [&](const QFileInfo& entry) {
        if (entry.lastModified() >= cutoff)
            return true;
        return depth > 1 && entry.isDir() && !entry.isSymLink()
            && changedSince(entry.absoluteFilePath(), cutoff, depth - 1);
    });
}

// What an import put into an item folder, when that is all the folder holds.
struct ImportShape {
    QStringList primary; // the copied material: "audio.<ext>", "email.eml", "text.txt", "files/…"
    QStringList screens; // "screens/NNN.png", in order
    bool hasEmailInfo = false;
    QStringList temporaries; // paths of the app's own temporary files
};

QFileInfoList entriesOf(const QString& folder) {
    return QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Adds one entry of `folder` ("" for the item folder itself) to the shape; false when an
// import never puts such a thing there.
bool addEntry(ImportShape& shape, const QString& folder, const QFileInfo& entry) {
    const auto name = entry.fileName();
    if (entry.isSymLink())
        return false;
    // An item's "files" holds copies under the user's own names: only Qt's copy name is ours.
    if (entry.isFile() && (folder == u"files" ? isCopyTemporary(name) : isTemporaryName(name))) {
        shape.temporaries.append(entry.absoluteFilePath());
        return true;
    }
    if (folder == u"screens" && entry.isFile() && isScreenshotName(name)) {
        shape.screens.append(QStringLiteral("screens/") + name);
        return true;
    }
    if (folder == u"files" && entry.isFile()) {
        shape.primary.append(QStringLiteral("files/") + name);
        return true;
    }
    if (!folder.isEmpty())
        return false;
    if (entry.isDir() && (name == u"screens" || name == u"files")) {
        const auto inside = entriesOf(entry.absoluteFilePath());
        return std::all_of(inside.cbegin(), inside.cend(),
            [&](const QFileInfo& each) { return addEntry(shape, name, each); });
    }
    if (entry.isFile() && name == u"email.json") {
        shape.hasEmailInfo = true;
        return true;
    }
    if (entry.isFile()
        && (name.startsWith(QStringLiteral("audio.")) || name == u"email.eml"
            || name == u"text.txt")) {
        shape.primary.append(name);
        return true;
    }
    return false;
}

std::optional<ImportShape> importShape(const QString& dir) {
    ImportShape shape;
    const auto entries = entriesOf(dir);
    for (const auto& entry : entries) {
        if (!addEntry(shape, QString(), entry))
            return std::nullopt;
    }
    // One piece of material per item; the e-mail script's output only beside its e-mail.
    if (shape.primary.size() > 1
        || (shape.hasEmailInfo && shape.primary != QStringList{QStringLiteral("email.eml")}))
        return std::nullopt;
    return shape;
}

// The time an item id ("yyyy-MM-dd_HHmmss_<project>") was made at, in local time.
std::optional<QDateTime> idTime(const QString& id) {
    const auto time = QLocale::c().toDateTime(id.left(17), QStringLiteral("yyyy-MM-dd_HHmmss"));
    return time.isValid() ? std::optional(time) : std::nullopt;
}

SessionMeta recordFor(const QString& dir, const QString& id, const ImportShape& shape) {
    SessionMeta meta;
    meta.id = id;
    meta.startedAt = idTime(id).value_or(QFileInfo(dir).lastModified());
    for (const auto& file : shape.screens) {
        Screenshot screen;
        screen.file = file;
        screen.source = QStringLiteral("added");
        meta.screens.append(screen);
    }
    const auto primary = shape.primary.value(0);
    if (primary.startsWith(QStringLiteral("audio."))) {
        meta.kind = QStringLiteral("import");
        meta.audioFile = primary;
    } else if (primary == QStringLiteral("email.eml")) {
        meta.kind = QStringLiteral("email");
        const auto bytes
            = FileIO::readBytes(dir + QStringLiteral("/email.json"), FileIO::kSmallFileLimit);
        meta.email = bytes ? Json::decode<EmailInfo, nlohmann::json>(*bytes) : std::nullopt;
        if (meta.email)
            meta.title = meta.email->subject;
    } else if (primary == QStringLiteral("text.txt")) {
        meta.kind = QStringLiteral("text");
    } else if (primary.startsWith(QStringLiteral("files/"))) {
        meta.kind = QStringLiteral("file");
        meta.title = primary.mid(6);
        meta.files = QStringList{primary};
    } else {
        meta.kind = QStringLiteral("image");
    }
    return meta;
}

// Only the app's temporaries and empty folders go: rmdir never takes a file with it.
void removeEmpty(const QString& dir, const QStringList& temporaries) {
    for (const auto& file : temporaries)
        QFile::remove(file);
    QDir().rmdir(dir + QStringLiteral("/screens"));
    QDir().rmdir(dir + QStringLiteral("/files"));
    QDir().rmdir(dir);
}

} // namespace

bool isTemporaryName(const QString& fileName) {
    static const QRegularExpression atomicWrite
        = wholeName(QStringLiteral(R"(\..+\.[A-Za-z0-9]{6})"));
    static const QRegularExpression incomingScreen
        = wholeName(QStringLiteral(R"(\.incoming-[A-Za-z0-9]{6})"));
    return matches(atomicWrite, fileName) || isCopyTemporary(fileName)
        || matches(incomingScreen, fileName);
}

QStringList removeTemporaries(const QDateTime& cutoff) {
    QStringList removed;
    removeFrom(filesIn(Paths::root()), cutoff, isTemporaryName, removed);
    for (const auto* tree : {"state", "notes"})
        removeBelow(Paths::root() + u'/' + QLatin1String(tree), cutoff, removed);
    for (const auto& item : foldersIn(Paths::sessions())) {
        const auto dir = item.absoluteFilePath();
        removeFrom(filesIn(dir), cutoff, isTemporaryName, removed);
        removeFrom(filesIn(dir + QStringLiteral("/screens")), cutoff, isTemporaryName, removed);
        removeFrom(filesIn(dir + QStringLiteral("/files")), cutoff, isCopyTemporary, removed);
    }
    return removed;
}

QList<UnfinishedImport> unfinishedImports(const QDateTime& cutoff) {
    QList<UnfinishedImport> found;
    for (const auto& item : foldersIn(Paths::sessions())) {
        const auto dir = item.absoluteFilePath();
        const auto id = item.fileName();
        const QFileInfo record(dir + QStringLiteral("/session.json"));
        if (record.exists() || record.isSymLink() || changedSince(dir, cutoff))
            continue;
        const auto shape = importShape(dir);
        if (!shape)
            continue;
        if (shape->primary.isEmpty() && shape->screens.isEmpty())
            removeEmpty(dir, shape->temporaries);
        else
            found.append({{id, dir}, recordFor(dir, id, *shape)});
    }
    return found;
}

} // namespace Leftovers
