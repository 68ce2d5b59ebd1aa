// Files and folders handed to the application become items: a folder becomes a group, every
// file one item folder that goes to processing.
#include "appstate/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "appstate/material_type.h"
#include "library/background_pool.h"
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
// never blocks the copy.
QFuture<bool> copyFile(const QString& source, const QString& destination) {
    if (!QFileInfo(source).isFile())
        return QtFuture::makeReadyFuture(false);
    return QtConcurrent::run(BackgroundPool::instance(), [source, destination] { return QFile::copy(source, destination); });
}

// The record an item gets should the state go while `step` brings in its material: `record`
// makes it from the step's result once the step has ended.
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

} // namespace

QCoro::Task<bool> AppState::importFiles(
    QStringList paths, QString projectId, std::optional<QString> groupId) {
    const auto outcome = co_await importBatch(paths, projectId, groupId);
    if (!outcome.failed.isEmpty()) {
        showError(
            L(QStringLiteral("Nie udało się zaimportować: {}"), {outcome.failed.join(u", ")}));
    }
    co_return outcome.imported;
}

QCoro::Task<AppState::ImportOutcome> AppState::importBatch(
    QStringList paths, QString projectId, std::optional<QString> groupId) {
    ImportOutcome outcome;
    if (projectId != kInboxId && !project(projectId))
        co_return outcome;

    QStringList folders, files;
    for (const auto& path : paths)
        (QFileInfo(path).isDir() ? folders : files).append(path);

    bool importedFromFolders = false;
    for (const auto& folder : folders) {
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
        outcome.imported = !folders.isEmpty();
        co_return outcome;
    }

    const auto classes = classify(files);
    const auto projectName = project(projectId) ? project(projectId)->name : QString();
    const bool analyze = config.autoAnalyze.value_or(true);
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
    // Each item is handed on only once its record is stored; a folder that would show as nothing
    // goes again, and its file is reported.
    const auto finish
        = [&](const ItemFolder& folder, const SessionMeta& meta, const QString& source) {
              m_importsInFlight.remove(folder.dir);
              if (!meta.save(folder.dir)) {
                  QDir(folder.dir).removeRecursively();
                  outcome.failed.append(QFileInfo(source).fileName());
                  return;
              }
              process(folder, analyze);
              lastCreated = folder.id;
          };
    const auto fail = [&](const ItemFolder& folder, const QString& source) {
        m_importsInFlight.remove(folder.dir);
        QDir(folder.dir).removeRecursively();
        outcome.failed.append(QFileInfo(source).fileName());
    };
    // A call's images belong to its one recording.
    const bool imagesAreScreens = classes.recordings.size() == 1;

    for (const auto& file : classes.recordings) {
        const auto startedAt = recordingDate(file);
        const auto folder = newItemDir(projectId, startedAt);
        auto meta = newRecord(folder, QStringLiteral("import"), startedAt);
        meta.audioFile = QStringLiteral("audio.") + QFileInfo(file).suffix().toLower();
        const auto copying = copyFile(file, folder.dir + u'/' + meta.audioFile);
        // Cut short during the copy, the call's images are stored as its record is written.
        const auto images = imagesAreScreens ? classes.images : QStringList();
        m_importsInFlight.insert(
            folder.dir, recordAfter(copying, [meta, images, dir = folder.dir](bool copied) {
                auto record = copied ? std::optional(meta) : std::nullopt;
                if (record && !images.isEmpty())
                    record->screens = copyScreens(images, dir, 0);
                return record;
            }));
        const bool copied = co_await copying;
        if (!copied) {
            fail(folder, file);
            continue;
        }
        if (imagesAreScreens) {
            const auto copyingScreens
                = QtConcurrent::run(BackgroundPool::instance(), copyScreens, classes.images, folder.dir, 0);
            m_importsInFlight.insert(folder.dir, recordWithScreens(copyingScreens, meta, false));
            const auto screens = co_await copyingScreens;
            meta.screens = screens;
        }
        finish(folder, meta, file);
    }

    for (const auto& file : classes.emails) {
        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        auto meta = newRecord(folder, QStringLiteral("email"), now);
        const auto copying = copyFile(file, folder.dir + QStringLiteral("/email.eml"));
        m_importsInFlight.insert(folder.dir, recordAfterCopy(copying, meta));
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
            const auto copying = QtConcurrent::run(BackgroundPool::instance(), copyScreens, QStringList{file}, folder.dir, 0);
            m_importsInFlight.insert(folder.dir, recordWithScreens(copying, meta, true));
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
        QDir(folder.dir).mkpath(QStringLiteral("files"));
        const auto copying = copyFile(file, folder.dir + u'/' + meta.files->first());
        m_importsInFlight.insert(folder.dir, recordAfterCopy(copying, meta));
        const bool copied = co_await copying;
        if (!copied) {
            fail(folder, file);
            continue;
        }
        finish(folder, meta, file);
    }

    phone.lastImportedId = lastCreated;
    if (lastCreated && !recording.isRecording) {
        editing.focusNoteFor = lastCreated;
        setNav(Nav::item(*lastCreated));
    }
    outcome.imported = lastCreated.has_value();
    co_return outcome;
}

void AppState::finishImportsCutShort() {
    QStringList finished;
    for (auto it = m_importsInFlight.cbegin(); it != m_importsInFlight.cend(); ++it) {
        const auto record = it.value()();
        if (record && record->save(it.key()))
            finished.append(it.key());
        else
            QDir(it.key()).removeRecursively();
    }
    m_importsInFlight.clear();
    processAtNextStart(finished);
}
