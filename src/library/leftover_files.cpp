#include "library/leftover_files.h"

#include <algorithm>
#include <functional>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>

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

// What an atomic write of a file named by `names` (a pattern) leaves while it writes: "." + the
// name + "." + the six letters or digits that mkstemp(), mktemp and QTemporaryFile put in place
// of "XXXXXX". FileIO, the processing script and the e-mail script all name them so.
QRegularExpression atomicTemporaryOf(const QString& names) {
    return wholeName(QStringLiteral(R"(\.(?:%1)\.[A-Za-z0-9]{6})").arg(names));
}

// QFile::copy() fills "qt_temp.XXXXXX" beside its destination.
bool isCopyTemporary(const QString& fileName) {
    static const auto pattern = wholeName(QStringLiteral(R"(qt_temp\.[A-Za-z0-9]{6})"));
    return matches(pattern, fileName);
}

bool isConfigTemporary(const QString& fileName) {
    static const auto pattern = atomicTemporaryOf(QStringLiteral(R"(config\.json)"));
    return matches(pattern, fileName);
}

// In an item folder: the files written whole (the app's, the processing script's and the
// e-mail script's) and the copies of imported material and recordings (a copy into "files" is
// filled as ".files.XXXXXX" beside that folder, where no name is the user's).
bool isItemTemporary(const QString& fileName) {
    static const auto written = atomicTemporaryOf(QStringLiteral(
        R"(session\.json|status|context\.md|output\.txt|note\.md|result\.json|state\.json|)"
        R"(audio\.[^./]+|files|)"
        R"(speakers\.json|waveform\.json|text\.txt|email\.eml|email\.json|wdroz\.command|)"
        R"(transcript\.(?:srt|orig\.srt|lang|speakers\.txt)|)"
        R"(transcript\.(?:lines\.)?[A-Za-z0-9-]+\.json)"));
    // Earlier versions of the scripts named theirs ".<name>.<process id>" and ".email.json."
    // with eight characters.
    static const auto earlierScripts = wholeName(QStringLiteral(
        R"(\.(?:status|transcript\.lang|transcript\.srt|result\.json|note\.md)\.\d{1,7}|)"
        R"(\.email\.json\.[a-z0-9_]{8})"));
    return matches(written, fileName) || isCopyTemporary(fileName)
        || matches(earlierScripts, fileName);
}

// In "screens": a screenshot being added, and a frame image written whole.
bool isScreenTemporary(const QString& fileName) {
    static const auto incoming = wholeName(QStringLiteral(R"(\.incoming-[A-Za-z0-9]{6})"));
    static const auto written = atomicTemporaryOf(QStringLiteral(R"(\d{3,}\.png)"));
    return matches(incoming, fileName) || matches(written, fileName);
}

// The app's temporaries in an item folder (""), its "screens" or its "files", which holds copies
// under the user's own names: there only the copy's name is ours.
bool isTemporaryIn(const QString& folder, const QString& fileName) {
    if (folder == u"files")
        return isCopyTemporary(fileName);
    if (folder == u"screens")
        return isScreenTemporary(fileName);
    return isItemTemporary(fileName);
}

using NameTest = std::function<bool(const QString&)>;

// The files of "state" that belong to these projects: "<id>.json", "<id>.proposal.json",
// "<id>.queue.json" and "<id>.proposal.tmp.json".
NameTest stateTemporaries(const QStringList& projectIds) {
    QStringList ids;
    for (const auto& id : projectIds) {
        if (Paths::isPathComponent(id))
            ids.append(QRegularExpression::escape(id));
    }
    if (ids.isEmpty())
        return [](const QString&) { return false; };
    const auto pattern
        = atomicTemporaryOf(QStringLiteral(R"((?:%1)\.(?:proposal\.|queue\.|proposal\.tmp\.)?json)")
                                .arg(ids.join(u'|')));
    return [pattern](const QString& fileName) { return matches(pattern, fileName); };
}

// An item's note copied into "notes/<project id>": "<item id>.md".
bool isNoteTemporary(const QString& fileName) {
    static const auto pattern
        = atomicTemporaryOf(SessionMeta::idPattern() + QStringLiteral(R"(\.md)"));
    return matches(pattern, fileName);
}

// A folder itself, not a symbolic link to one: a link may lead to any of the user's folders.
bool isRealFolder(const QString& path) {
    const QFileInfo info(path);
    return info.isDir() && !info.isSymLink();
}

// The folder's subfolders, never a link; none when the folder itself is a link.
QFileInfoList realFoldersIn(const QString& folder) {
    if (!isRealFolder(folder))
        return {};
    return QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
}

// Items get folders named by their id: an import's date-and-project id, or a name of their own
// (a design frame's) with the item of that id inside. Any other folder under "sessions" is the
// user's, whatever its files are called.
bool isItemFolder(const QFileInfo& folder) {
    const auto name = folder.fileName();
    if (SessionMeta::isItemId(name))
        return true;
    const auto meta = SessionMeta::load(folder.absoluteFilePath());
    return meta && meta->id == name;
}

// The files the record of the item folder `dir` names, as clean paths within it: none without a
// record, and nullopt for a record that cannot be read, which may name any file there.
std::optional<QSet<QString>> recordedFiles(const QString& dir) {
    const QFileInfo record(dir + QStringLiteral("/session.json"));
    if (!record.exists() && !record.isSymLink())
        return QSet<QString>();
    const auto meta = SessionMeta::load(dir);
    if (!meta)
        return std::nullopt;
    QSet<QString> named;
    for (const auto& file : meta->namedFiles())
        named.insert(QDir::cleanPath(file));
    return named;
}

// Removes the regular files of `folder` (not below it) that `isOwn` names and that are older
// than `cutoff`. The caller has made sure the folder may be entered.
void removeFiles(
    const QString& folder, const NameTest& isOwn, const QDateTime& cutoff, QStringList& removed) {
    const auto files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const auto& file : files) {
        if (isOwn(file.fileName()) && file.lastModified() < cutoff
            && QFile::remove(file.absoluteFilePath()))
            removed.append(file.absoluteFilePath());
    }
}

// The same in a folder below the library folder; nothing when the folder is a link.
void removeIn(
    const QString& folder, const NameTest& isOwn, const QDateTime& cutoff, QStringList& removed) {
    if (isRealFolder(folder))
        removeFiles(folder, isOwn, cutoff, removed);
}

// The app's temporaries in an item folder, its "screens" and its "files", but never a file its
// record names, whatever it is called; nothing at all where the record cannot be read.
void removeItemTemporaries(const QString& dir, const QDateTime& cutoff, QStringList& removed) {
    const auto named = recordedFiles(dir);
    if (!named)
        return;
    removeIn(
        dir, [&](const QString& name) { return isItemTemporary(name) && !named->contains(name); },
        cutoff, removed);
    for (const auto& sub : {QStringLiteral("screens"), QStringLiteral("files")}) {
        removeIn(
            dir + u'/' + sub,
            [&](const QString& name) {
                return isTemporaryIn(sub, name) && !named->contains(sub + u'/' + name);
            },
            cutoff, removed);
    }
}

// Where implementing an item copied its screenshots under their own names: the copies of those
// its record names stay too.
void removeAssetTemporaries(
    const QFileInfo& assets, const QDateTime& cutoff, QStringList& removed) {
    const auto named = recordedFiles(Paths::sessions() + u'/' + assets.fileName());
    if (!named)
        return;
    removeIn(
        assets.absoluteFilePath(),
        [&](const QString& name) {
            return isCopyTemporary(name) && !named->contains(QStringLiteral("screens/") + name);
        },
        cutoff, removed);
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
    if (entry.isFile() && isTemporaryIn(folder, name)) {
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

QStringList removeTemporaries(const QDateTime& cutoff, const QStringList& projectIds) {
    QStringList removed;
    // The library folder itself may be a link (a library kept on another disk): it is the
    // library wherever it lies. Below it, each folder is checked before it is entered, so that
    // no path taken here passes through a link.
    const auto root = Paths::root();
    if (QFileInfo(root).isDir())
        removeFiles(root, isConfigTemporary, cutoff, removed);
    removeIn(root + QStringLiteral("/state"), stateTemporaries(projectIds), cutoff, removed);
    const auto notes = root + QStringLiteral("/notes");
    if (isRealFolder(notes)) {
        for (const auto& id : projectIds) {
            if (!Paths::isPathComponent(id))
                continue;
            const auto folder = notes + u'/' + id;
            if (!isRealFolder(folder))
                continue;
            removeIn(folder, isNoteTemporary, cutoff, removed);
            for (const auto& assets : realFoldersIn(folder + QStringLiteral("/assets"))) {
                if (SessionMeta::isItemId(assets.fileName()))
                    removeAssetTemporaries(assets, cutoff, removed);
            }
        }
    }
    for (const auto& item : realFoldersIn(Paths::sessions())) {
        if (isItemFolder(item))
            removeItemTemporaries(item.absoluteFilePath(), cutoff, removed);
    }
    return removed;
}

QList<UnfinishedImport> unfinishedImports(const QDateTime& cutoff) {
    QList<UnfinishedImport> found;
    for (const auto& item : realFoldersIn(Paths::sessions())) {
        const auto dir = item.absoluteFilePath();
        const auto id = item.fileName();
        // An import names its folder so; a folder of another name is the user's, whatever it
        // holds.
        if (!SessionMeta::isItemId(id))
            continue;
        const QFileInfo record(dir + QStringLiteral("/session.json"));
        if (record.exists() || record.isSymLink() || changedSince(dir, cutoff))
            continue;
        const auto shape = importShape(dir);
        if (!shape)
            continue;
        if (shape->primary.isEmpty() && shape->screens.isEmpty()) {
            removeEmpty(dir, shape->temporaries);
        } else {
            found.append({{id, dir}, recordFor(dir, id, *shape)});
        }
    }
    return found;
}

} // namespace Leftovers
