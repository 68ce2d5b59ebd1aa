// Files and folders handed to the application become items: a folder becomes a group, every
// file one item folder that goes to processing.
#include "appstate/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "appstate/material_type.h"
#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/iso_date.h"
#include "library/localization.h"

namespace {

// The folder's direct contents in the order the file system gives, without hidden entries.
// Symbolic links are left out, so a folder walk never leaves the folder it was given, and so
// are sockets, pipes and devices, which cannot be copied.
QStringList folderContents(const QString& folder) {
    QStringList contents;
    const auto entries = QDir(folder).entryInfoList(
        QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const auto& entry : entries) {
        if (!entry.isSymLink())
            contents.append(entry.absoluteFilePath());
    }
    return contents;
}

// Copies off the GUI thread: recordings can be large. Only regular files are copied, so a pipe
// never blocks the copy; a stop requested through `stop` cuts it off, leaving none of it.
QFuture<bool> copyFile(const QString& source, const QString& destination, std::stop_token stop,
    const QString& temporaryNamedAfter = {}) {
    return QtConcurrent::run(BackgroundPool::instance(), [=] {
        return FileIO::copyAtomically(source, destination, stop, 0644, temporaryNamedAfter)
            .has_value();
    });
}

// The record an item gets once the step bringing in its material has ended: `record` makes it
// from the step's result.
template <typename T, typename Record>
std::function<std::optional<SessionMeta>()> recordAfter(QFuture<T> step, Record record) {
    return [step, record] { return record(step.result()); };
}

// The record, once the copy of its material has succeeded.
std::function<std::optional<SessionMeta>()> recordAfterCopy(
    const QFuture<bool>& copying, const SessionMeta& meta) {
    return recordAfter(
        copying, [meta](bool copied) { return copied ? std::optional(meta) : std::nullopt; });
}

// The record with the screenshots stored; for an image item they are its material, so it needs
// one.
std::function<std::optional<SessionMeta>()> recordWithScreens(
    const QFuture<QList<Screenshot>>& storing, const SessionMeta& meta, bool areMaterial) {
    return recordAfter(storing, [meta, areMaterial](const QList<Screenshot>& screens) {
        auto withScreens = meta;
        withScreens.screens = screens;
        return areMaterial && screens.isEmpty() ? std::nullopt : std::optional(withScreens);
    });
}

QDateTime recordingDate(const QString& path) {
    const QFileInfo info(path);
    if (const auto created = info.birthTime(); created.isValid())
        return created;
    if (const auto modified = info.lastModified(); modified.isValid())
        return modified;
    return QDateTime::currentDateTime();
}

struct Classified {
    QStringList recordings, emails, images, others;
};

Classified classify(const QStringList& files) {
    Classified result;
    for (const auto& file : files) {
        if (MaterialType::isRecording(file))
            result.recordings.append(file);
        if (MaterialType::isEmail(file))
            result.emails.append(file);
        if (MaterialType::isImage(file))
            result.images.append(file);
        if (!MaterialType::isRecording(file) && !MaterialType::isEmail(file)
            && !MaterialType::isImage(file))
            result.others.append(file);
    }
    return result;
}

// The items imports had still to make as the application quit, for the next start.
const QString kCutShortKey = QStringLiteral("importsCutShort");

} // namespace

QList<AppState::ImportPiece> AppState::takeImportsCutShort() {
    QSettings settings;
    QList<ImportPiece> pieces;
    const int count = settings.beginReadArray(kCutShortKey);
    for (int i = 0; i < count; ++i) {
        settings.setArrayIndex(i);
        ImportPiece piece;
        piece.files = settings.value(QStringLiteral("files")).toStringList();
        piece.place.projectId = settings.value(QStringLiteral("projectId")).toString();
        if (const auto group = settings.value(QStringLiteral("groupId")); group.isValid())
            piece.place.groupId = group.toString();
        if (!piece.files.isEmpty())
            pieces.append(piece);
    }
    settings.endArray();
    settings.remove(kCutShortKey);
    return pieces;
}

void AppState::leaveImportsForNextStart(const QList<ImportPiece>& pieces) {
    if (pieces.isEmpty())
        return;
    // Added to what an earlier quit left, should its start not have made it yet.
    const auto all = takeImportsCutShort() + pieces;
    QSettings settings;
    settings.beginWriteArray(kCutShortKey, int(all.size()));
    for (int i = 0; i < all.size(); ++i) {
        settings.setArrayIndex(i);
        settings.setValue(QStringLiteral("files"), all[i].files);
        settings.setValue(QStringLiteral("projectId"), all[i].place.projectId);
        if (all[i].place.groupId)
            settings.setValue(QStringLiteral("groupId"), *all[i].place.groupId);
    }
    settings.endArray();
}

QCoro::Task<bool> AppState::importFiles(
    QStringList paths, QString projectId, std::optional<QString> groupId) {
    const auto outcome = co_await importBatch(paths, projectId, groupId);
    reportFailedImports(outcome.failed);
    co_return outcome.imported;
}

void AppState::reportFailedImports(const QStringList& fileNames) {
    if (!fileNames.isEmpty())
        showError(L(QStringLiteral("Nie udało się zaimportować: {}"), {fileNames.join(u", ")}));
}

QCoro::Task<AppState::ImportOutcome> AppState::importBatch(
    QStringList paths, QString projectId, std::optional<QString> groupId) {
    ImportOutcome outcome;
    if (projectId != kInboxId && !project(projectId))
        co_return outcome;

    QStringList folders, files;
    for (const auto& path : paths)
        (QFileInfo(path).isDir() ? folders : files).append(path);
    const auto classes = classify(files);
    // A call's images belong to its one recording.
    const bool imagesAreScreens = classes.recordings.size() == 1;

    // What is to be made, in the order it is made.
    const auto progress = std::make_shared<ImportInProgress>();
    const Place place{projectId, groupId};
    const auto toMake = [&](const QStringList& pieceFiles) {
        progress->toMake.append({pieceFiles, place});
    };
    for (const auto& folder : folders)
        toMake({folder});
    for (const auto& recording : classes.recordings)
        toMake(QStringList{recording} + (imagesAreScreens ? classes.images : QStringList()));
    for (const auto& email : classes.emails)
        toMake({email});
    if (!imagesAreScreens) {
        for (const auto& image : classes.images)
            toMake({image});
    }
    for (const auto& other : classes.others)
        toMake({other});
    m_importsInProgress.append(progress);

    bool importedFromFolders = false;
    for (const auto& folder : folders) {
        // The folder's own import takes its contents on.
        progress->toMake.removeFirst();
        std::optional<QString> created;
        if (projectId != kInboxId)
            created = addGroup(projectId, groupId, QFileInfo(folder).fileName());
        // Arguments and results of co_await are named: GCC 12 mishandles temporaries there.
        const auto contents = folderContents(folder);
        const auto nestedGroup = created ? created : groupId;
        const auto nested = co_await importBatch(contents, projectId, nestedGroup);
        importedFromFolders = importedFromFolders || nested.imported;
        outcome.failed.append(nested.failed);
        // An empty folder still shows where its group went.
        if (created && !importedFromFolders)
            setNav(Nav::group(*created));
    }
    if (files.isEmpty()) {
        m_importsInProgress.removeOne(progress);
        outcome.imported = !folders.isEmpty();
        co_return outcome;
    }

    const auto projectName = project(projectId) ? project(projectId)->name : QString();
    const bool analyze = config.autoAnalyze.value_or(true);
    const auto stop = m_quitting.get_token();
    std::optional<QString> lastCreated;
    const auto newRecord
        = [&](const ItemFolder& folder, const QString& kind, const QDateTime& startedAt) {
              SessionMeta meta;
              meta.id = folder.id;
              meta.projectId = projectId;
              meta.projectName = projectName;
              meta.groupId = groupId;
              meta.kind = kind;
              meta.startedAt = startedAt;
              return meta;
          };
    // The item being made, the step bringing in its material, and its record once that ends.
    const auto making = [&]<typename T>(const ItemFolder& folder, const QFuture<T>& step,
                            std::function<std::optional<SessionMeta>()> record) {
        progress->making = folder;
        progress->step = QFuture<void>(step);
        progress->record = std::move(record);
    };
    const auto made = [&] {
        progress->toMake.removeFirst();
        progress->making.reset();
        progress->step = {};
        progress->record = {};
    };
    // Each item is handed on only once its record is stored; a folder that would show as nothing
    // goes again, and its file is reported.
    const auto finish
        = [&](const ItemFolder& folder, const SessionMeta& meta, const QString& source) {
              made();
              if (!meta.save(folder.dir)) {
                  QDir(folder.dir).removeRecursively();
                  outcome.failed.append(QFileInfo(source).fileName());
                  return;
              }
              process(folder, analyze);
              lastCreated = folder.id;
          };
    const auto fail = [&](const ItemFolder& folder, const QString& source) {
        made();
        QDir(folder.dir).removeRecursively();
        outcome.failed.append(QFileInfo(source).fileName());
    };

    for (const auto& file : classes.recordings) {
        const auto startedAt = recordingDate(file);
        const auto folder = newItemDir(projectId, startedAt);
        auto meta = newRecord(folder, QStringLiteral("import"), startedAt);
        meta.audioFile = QStringLiteral("audio.") + QFileInfo(file).suffix().toLower();
        const auto copying = copyFile(file, folder.dir + u'/' + meta.audioFile, stop);
        making(folder, copying, recordAfterCopy(copying, meta));
        const bool copied = co_await copying;
        if (!copied) {
            fail(folder, file);
            continue;
        }
        if (imagesAreScreens) {
            const auto copyingScreens = QtConcurrent::run(
                BackgroundPool::instance(), copyScreens, classes.images, folder.dir, 0, stop);
            making(folder, copyingScreens, recordWithScreens(copyingScreens, meta, false));
            const auto screens = co_await copyingScreens;
            meta.screens = screens;
        }
        finish(folder, meta, file);
    }

    for (const auto& file : classes.emails) {
        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        auto meta = newRecord(folder, QStringLiteral("email"), now);
        const auto copying = copyFile(file, folder.dir + QStringLiteral("/email.eml"), stop);
        making(folder, copying, recordAfterCopy(copying, meta));
        const bool copied = co_await copying;
        if (!copied) {
            fail(folder, file);
            continue;
        }
        // Cut short while the headers are read, the record goes without them.
        meta.email = co_await extractEmail(folder.dir);
        const auto date = meta.email ? meta.email->date : std::nullopt;
        meta.startedAt = date ? IsoDate::parse(*date).value_or(now) : now;
        if (meta.email)
            meta.title = meta.email->subject;
        finish(folder, meta, file);
    }

    if (!imagesAreScreens) {
        for (const auto& file : classes.images) {
            const auto now = QDateTime::currentDateTime();
            const auto folder = newItemDir(projectId, now);
            auto meta = newRecord(folder, QStringLiteral("image"), now);
            meta.title = QFileInfo(file).completeBaseName();
            const auto copying = QtConcurrent::run(
                BackgroundPool::instance(), copyScreens, QStringList{file}, folder.dir, 0, stop);
            making(folder, copying, recordWithScreens(copying, meta, true));
            const auto screens = co_await copying;
            meta.screens = screens;
            if (screens.isEmpty()) {
                fail(folder, file);
                continue;
            }
            finish(folder, meta, file);
        }
    }

    for (const auto& file : classes.others) {
        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        const auto name = QFileInfo(file).fileName();
        auto meta = newRecord(folder, QStringLiteral("file"), now);
        meta.title = name;
        meta.files = QStringList{QStringLiteral("files/") + name};
        const auto filesFolder = folder.dir + QStringLiteral("/files");
        QDir().mkpath(filesFolder);
        // There it keeps the user's name, so it is filled beside that folder, among names of ours.
        const auto copying
            = copyFile(file, folder.dir + u'/' + meta.files->first(), stop, filesFolder);
        making(folder, copying, recordAfterCopy(copying, meta));
        const bool copied = co_await copying;
        if (!copied) {
            fail(folder, file);
            continue;
        }
        finish(folder, meta, file);
    }

    m_importsInProgress.removeOne(progress);
    phone.lastImportedId = lastCreated;
    if (lastCreated && !recording.isRecording) {
        editing.focusNoteFor = lastCreated;
        setNav(Nav::item(*lastCreated));
    }
    outcome.imported = lastCreated.has_value();
    co_return outcome;
}

QCoro::Task<> AppState::resumeImportsCutShort() {
    const auto progress = std::make_shared<ImportInProgress>();
    progress->toMake = takeImportsCutShort();
    m_importsInProgress.append(progress);
    QStringList failed;
    while (!progress->toMake.isEmpty()) {
        // Its own import takes the piece on.
        auto [files, place] = progress->toMake.takeFirst();
        // A project taken out of the library meanwhile leaves its items to the inbox.
        if (place.projectId != kInboxId && !project(place.projectId))
            place = {kInboxId, std::nullopt};
        const auto outcome = co_await importBatch(files, place.projectId, place.groupId);
        failed.append(outcome.failed);
    }
    m_importsInProgress.removeOne(progress);
    reportFailedImports(failed);
}

void AppState::endImportsForQuit() {
    // A step still running when the quit comes is cut off, and its item made again next time.
    QSet<const ImportInProgress*> cutOff;
    for (const auto& progress : std::as_const(m_importsInProgress)) {
        if (progress->making && !progress->step.isFinished())
            cutOff.insert(progress.get());
    }
    m_quitting.request_stop();
    QStringList finished;
    QList<ImportPiece> unmade;
    for (const auto& progress : std::as_const(m_importsInProgress)) {
        if (progress->making) {
            const auto dir = progress->making->dir;
            std::optional<SessionMeta> record;
            if (cutOff.contains(progress.get()))
                progress->step.waitForFinished();
            else
                record = progress->record();
            if (record && record->save(dir)) {
                finished.append(dir);
                progress->toMake.removeFirst();
            } else {
                QDir(dir).removeRecursively();
            }
        }
        unmade.append(progress->toMake);
    }
    m_importsInProgress.clear();
    processAtNextStart(finished);
    leaveImportsForNextStart(unmade);
}
