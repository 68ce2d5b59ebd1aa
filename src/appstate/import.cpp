// Files and folders handed to the application become items: a folder becomes a group, every
// file one item folder that goes to processing.
#include "appstate/app_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "appstate/material_type.h"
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
QCoro::Task<bool> copyFile(QString source, QString destination) {
    if (!QFileInfo(source).isFile())
        co_return false;
    auto copying
        = QtConcurrent::run([source, destination] { return QFile::copy(source, destination); });
    const bool copied = co_await copying;
    co_return copied;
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
    // Each item is handed on only once its record is stored; a folder that would show as nothing
    // goes again, and its file is reported.
    const auto finish = [&](const ItemFolder& folder, SessionMeta meta, const QString& source) {
        meta.id = folder.id;
        meta.projectId = projectId;
        meta.projectName = projectName;
        meta.groupId = groupId;
        if (!meta.save(folder.dir)) {
            QDir(folder.dir).removeRecursively();
            outcome.failed.append(QFileInfo(source).fileName());
            return;
        }
        process(folder, analyze);
        lastCreated = folder.id;
    };
    const auto fail = [&](const ItemFolder& folder, const QString& source) {
        QDir(folder.dir).removeRecursively();
        outcome.failed.append(QFileInfo(source).fileName());
    };
    // A call's images belong to its one recording.
    const bool imagesAreScreens = classes.recordings.size() == 1;

    for (const auto& file : classes.recordings) {
        const auto startedAt = recordingDate(file);
        const auto folder = newItemDir(projectId, startedAt);
        const auto audioFile = QStringLiteral("audio.") + QFileInfo(file).suffix().toLower();
        const auto destination = folder.dir + u'/' + audioFile;
        const bool copied = co_await copyFile(file, destination);
        if (!copied) {
            fail(folder, file);
            continue;
        }
        SessionMeta meta;
        meta.kind = QStringLiteral("import");
        meta.startedAt = startedAt;
        meta.audioFile = audioFile;
        if (imagesAreScreens)
            meta.screens = co_await copyScreensInBackground(classes.images, folder.dir, 0);
        finish(folder, meta, file);
    }

    for (const auto& file : classes.emails) {
        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        const auto destination = folder.dir + QStringLiteral("/email.eml");
        const bool copied = co_await copyFile(file, destination);
        if (!copied) {
            fail(folder, file);
            continue;
        }
        SessionMeta meta;
        meta.kind = QStringLiteral("email");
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
            const QStringList image{file};
            const auto screens = co_await copyScreensInBackground(image, folder.dir, 0);
            if (screens.isEmpty()) {
                fail(folder, file);
                continue;
            }
            SessionMeta meta;
            meta.kind = QStringLiteral("image");
            meta.startedAt = now;
            meta.screens = screens;
            meta.title = QFileInfo(file).completeBaseName();
            finish(folder, meta, file);
        }
    }

    for (const auto& file : classes.others) {
        const auto now = QDateTime::currentDateTime();
        const auto folder = newItemDir(projectId, now);
        const auto name = QFileInfo(file).fileName();
        QDir(folder.dir).mkpath(QStringLiteral("files"));
        const auto destination = folder.dir + QStringLiteral("/files/") + name;
        const bool copied = co_await copyFile(file, destination);
        if (!copied) {
            fail(folder, file);
            continue;
        }
        SessionMeta meta;
        meta.kind = QStringLiteral("file");
        meta.startedAt = now;
        meta.title = name;
        meta.files = QStringList{QStringLiteral("files/") + name};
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
