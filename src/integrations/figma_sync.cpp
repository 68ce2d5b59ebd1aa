/*
 * The Figma part of AppState: connecting an account, pinning files to a topic and fetching their
 * frames as image items. connectFigma checks the token against Figma before storing it and the
 * account label in the keychain. syncFigma checks the topic, pins and token, marks the topic in
 * figmaSyncing and starts runFigmaSync. That goes through the files one by one: syncFigmaFile
 * lists frames, asks for renders in batches, downloads each PNG and writes it into the matching
 * loaded item or a new folder under Paths::sessions(). Progress and the final summary reach the
 * views through integrations.figmaMessage and figmaChanged().
 */
#include "appstate/app_state.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "integrations/keychain.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"

namespace {

// Frames past the first 40 of a file are not fetched.
constexpr qsizetype kMaxFrames = 40;
// Ids per image request: 40 frames need two requests, 25 frames need one of 20 and one of 5.
constexpr qsizetype kRenderBatch = 20;
// Reloading after every fifth written item lets the list show progress during a long fetch.
constexpr int kReloadEvery = 5;
// New and existing items alike hold their one image at this path inside the item folder.
const QString kImageFile = QStringLiteral("screens/001.png");

// Where a fetched frame is written: a loaded item's folder, or a new one.
struct FrameFolder {
    ItemFolder item;
    bool isNew = false;
};

// "figma-" + the key's first 8 characters + "-" + the node id with ":" as "-", each part of
// plain letters and digits: nothing from Figma may add a path level or leave the items folder.
std::optional<QString> figmaFolderName(const QString& fileKey, const QString& nodeId) {
    // Example: key "AbCdEfGhIj" with node "12:345" gives "figma-AbCdEfGh-12-345". An empty key, or
    // any character outside the sets, such as "/" or ".", gives nullopt.
    static const QRegularExpression keyPart(QStringLiteral("^[A-Za-z0-9]{1,8}$"));
    static const QRegularExpression nodePart(QStringLiteral("^[A-Za-z0-9_-]+$"));
    const auto key = fileKey.left(8);
    // Copied first, because replace() works in place.
    const auto node = QString(nodeId).replace(u':', u'-');
    if (!keyPart.match(key).hasMatch() || !nodePart.match(node).hasMatch())
        return std::nullopt;
    return QStringLiteral("figma-%1-%2").arg(key, node);
}

// A folder for a frame that is not among the loaded items. Another file whose key starts the
// same owns its folder already: the name then gets "-2", "-3", … Absent when the name is not
// a plain folder name, or when the frame's own folder exists without being a loaded item (it
// is in the trash, say): the user's decision stands, so the frame is skipped.
std::optional<FrameFolder> newFrameFolder(const QString& fileKey, const QString& nodeId) {
    const auto base = figmaFolderName(fileKey, nodeId);
    if (!base)
        return std::nullopt;
    const QDir root(Paths::sessions());
    auto id = *base;
    for (int suffix = 2;; ++suffix) {
        const QFileInfo entry(root.filePath(id));
        // exists() follows links, so a dangling symlink reads as missing; isSymLink() keeps such a
        // name from being taken.
        if (!entry.exists() && !entry.isSymLink())
            return FrameFolder{{id, entry.filePath()}, true};
        if (entry.isDir() && !entry.isSymLink()) {
            const auto meta = SessionMeta::load(entry.filePath());
            // This frame's own folder, present but not loaded, means the frame is skipped. A
            // folder whose metadata does not load or names another frame, or a plain file or
            // symlink at the name, moves on to the next suffix.
            if (meta && meta->figmaFile == fileKey && meta->figmaNode == nodeId)
                return std::nullopt;
        }
        // Example: "figma-Ab-1-2" belongs to another file, so "figma-Ab-1-2-2" is tried, then
        // "figma-Ab-1-2-3". The loop ends at the first name that is free or at this frame's own
        // folder.
        id = *base + u'-' + QString::number(suffix);
    }
}

SessionMeta newFrameMeta(
    const QString& id, const Project& project, const std::optional<QString>& groupId) {
    SessionMeta meta;
    meta.id = id;
    meta.projectId = project.id;
    meta.projectName = project.name;
    meta.kind = QStringLiteral("image");
    meta.startedAt = QDateTime::currentDateTime();
    meta.groupId = groupId;
    return meta;
}

void setFrameFields(
    SessionMeta& meta, const QString& fileKey, const QString& fileName, const FigmaFrame& frame) {
    // Title, Figma fields and screens are overwritten on every fetch, existing items included, so
    // the title follows the frame's name in Figma.
    meta.title = frame.name;
    meta.figmaFile = fileKey;
    meta.figmaNode = frame.id;
    Screenshot screen;
    screen.file = kImageFile;
    screen.app = QStringLiteral("Figma");
    screen.window = frame.page + QStringLiteral(" / ") + frame.name;
    screen.source = QStringLiteral("added");
    meta.screens = {screen};
    // The note is set only when there is none, so a note the user wrote survives later fetches.
    if (!meta.userNote)
        meta.userNote = L(QStringLiteral("Ekran z Figmy: {} / {}"), {fileName, frame.page});
}

// Image, then session.json, then the status: an item never says "done" over a missing part.
bool writeFrame(const ItemFolder& folder, const QByteArray& image, const SessionMeta& meta) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder.dir + QStringLiteral("/screens")))
        return false;
    // Short-circuit: a failed image write stops before the metadata, and the status is written
    // last. An existing item gets its status rewritten as well.
    return FileIO::writeAtomically(folder.dir + u'/' + kImageFile, image) && meta.save(folder.dir)
        && FileIO::writeAtomically(
            folder.dir + QStringLiteral("/status"), QByteArrayLiteral("done"));
}

} // namespace

QCoro::Task<std::optional<QString>> AppState::connectFigma(QString token) {
    // The token is tried against /v1/me before anything is stored; a failure returns its
    // description and stores nothing.
    const auto label = co_await FigmaAPI::me(token);
    if (!label.value)
        co_return label.value.error().description();
    const auto refused
        = L(QStringLiteral("Nie udało się zapisać tokenu Figmy w pęku kluczy systemu."));
    if (!Keychain::set(token, FigmaAPI::tokenAccount))
        co_return refused;
    if (!Keychain::set(*label.value, FigmaAPI::accountLabelAccount)) {
        // The token is removed again so it is never stored without its label.
        Keychain::remove(FigmaAPI::tokenAccount);
        co_return refused;
    }
    integrations.figmaAccount = *label.value;
    emit accountsChanged();
    // nullopt means connected.
    co_return std::nullopt;
}

void AppState::disconnectFigma() {
    Keychain::remove(FigmaAPI::tokenAccount);
    Keychain::remove(FigmaAPI::accountLabelAccount);
    integrations.figmaAccount.reset();
    emit accountsChanged();
}

void AppState::linkFigmaFiles(const QList<FigmaLink>& links, const QString& projectId) {
    // Only the first topic with the id is changed. Links already pinned by key are skipped and
    // order is kept. The check runs against the growing list, so a key repeated in `links` is
    // added once.
    updateConfig([&](AppConfig& changed) {
        for (auto& candidate : changed.projects) {
            if (candidate.id != projectId)
                continue;
            auto files = candidate.linkedFigmaFiles();
            for (const auto& link : links) {
                const bool pinned = std::any_of(files.cbegin(), files.cend(),
                    [&link](const FigmaLink& file) { return file.key == link.key; });
                if (!pinned)
                    files.append(link);
            }
            candidate.figmaFiles = files;
            candidate.figmaURL.reset();
            return;
        }
    });
}

void AppState::unlinkFigmaFile(const QString& fileKey, const QString& projectId) {
    updateConfig([&](AppConfig& changed) {
        for (auto& candidate : changed.projects) {
            if (candidate.id != projectId)
                continue;
            auto files = candidate.linkedFigmaFiles();
            // Every entry with that key is removed; an unknown key leaves the list as it was.
            files.removeIf([&fileKey](const FigmaLink& file) { return file.key == fileKey; });
            candidate.figmaFiles = files;
            candidate.figmaURL.reset();
            return;
        }
    });
}

void AppState::syncFigma(const QString& projectId) {
    const auto found = project(projectId);
    // A second call for a topic whose sync is still running returns without a message.
    if (!found || integrations.figmaSyncing.contains(projectId))
        return;
    const auto files = found->linkedFigmaFiles();
    if (files.isEmpty()) {
        setFigmaMessage(projectId,
            L(QStringLiteral(
                "Ten temat nie ma przypiętych plików z Figmy (Ustawienia tematu → Figma).")));
        return;
    }
    const auto token = Keychain::get(FigmaAPI::tokenAccount);
    if (!token) {
        setFigmaMessage(projectId, FigmaError::noToken().description());
        return;
    }
    integrations.figmaSyncing.insert(projectId);
    // The previous outcome is cleared so the views show the sync as running.
    integrations.figmaMessage.remove(projectId);
    emit figmaChanged();
    // Runs on by itself; its outcome arrives through integrations.figmaMessage.
    runFigmaSync(projectId, files, *token);
}

void AppState::setFigmaMessage(const QString& projectId, const QString& message) {
    integrations.figmaMessage.insert(projectId, message);
    emit figmaChanged();
}

QCoro::Task<> AppState::runFigmaSync(QString projectId, QList<FigmaLink> files, QString token) {
    int total = 0;
    QStringList errors;
    // Files are fetched one after another. A failed file adds its name and description to the
    // errors and the others still run.
    for (const auto& file : files) {
        const auto written = co_await syncFigmaFile(file.key, projectId, token);
        if (written.value)
            total += *written.value;
        else
            errors.append(file.name + QStringLiteral(": ") + written.value.error().description());
    }
    // One reload at the end shows the items written since the last periodic reload.
    reloadSessions();
    auto message = L(QStringLiteral("Pobrano {} ekranów z {} {}."), total,
        {QString::number(total), QString::number(files.size()),
            L(QStringLiteral("plików"), files.size(), {})});
    if (!errors.isEmpty())
        message += L(QStringLiteral(" Błędy: ")) + errors.join(QStringLiteral("; "));
    // Written directly rather than through setFigmaMessage, so message and syncing state change
    // under one signal.
    integrations.figmaMessage.insert(projectId, message);
    // Cleared only after every file, so syncFigma refuses overlapping runs until here.
    integrations.figmaSyncing.remove(projectId);
    emit figmaChanged();
}

QCoro::Task<FigmaResult<int>> AppState::syncFigmaFile(
    QString fileKey, QString projectId, QString token) {
    const auto owner = project(projectId);
    // A topic removed meanwhile counts as zero screens, not as an error.
    if (!owner)
        co_return FigmaResult<int>{0};
    const auto listed = co_await FigmaAPI::frames(fileKey, token);
    if (!listed.value)
        co_return FigmaResult<int>{std::unexpected(listed.value.error())};
    const auto fileName = listed.value->name;
    const auto frames = listed.value->frames.mid(0, kMaxFrames);
    // A file without frames writes nothing and creates no group.
    if (frames.isEmpty())
        co_return FigmaResult<int>{0};
    setFigmaMessage(projectId,
        L(QStringLiteral("„{}”: renderuję {} ekranów…"), frames.size(),
            {fileName, QString::number(frames.size())}));

    QHash<QString, QString> urls;
    for (qsizetype start = 0; start < frames.size(); start += kRenderBatch) {
        QStringList ids;
        for (const auto& frame : frames.mid(start, kRenderBatch))
            ids.append(frame.id);
        const auto batch = co_await FigmaAPI::renders(fileKey, ids, token);
        // Any failed batch ends the whole file before anything is written.
        if (!batch.value)
            co_return FigmaResult<int>{std::unexpected(batch.value.error())};
        urls.insert(*batch.value);
    }

    const auto groupName = QStringLiteral("Figma · ") + fileName;
    std::optional<QString> groupId;
    // The group is found by name among top-level groups. Renaming the file in Figma therefore
    // creates a new group on the next fetch.
    for (const auto& group : owner->groups.value_or(QList<ItemGroup>())) {
        if (!group.parentId && group.name == groupName) {
            groupId = group.id;
            break;
        }
    }
    if (!groupId)
        groupId = addGroup(projectId, std::nullopt, groupName);

    int count = 0;
    for (const auto& frame : frames) {
        const auto url = QUrl(urls.value(frame.id), QUrl::StrictMode);
        // A frame with no render URL, or one that fails strict parsing, is skipped.
        if (!urls.contains(frame.id) || !url.isValid())
            continue;
        const auto image = co_await FigmaAPI::renderImage(url);
        // A refused or failed download skips the frame silently: it is neither counted nor
        // reported as an error.
        if (!image)
            continue;

        std::optional<FrameFolder> folder;
        std::optional<SessionMeta> meta;
        // The search covers all loaded items, not only this topic's; a match keeps its own topic
        // and group.
        const auto existing
            = std::find_if(sessions.cbegin(), sessions.cend(), [&](const SessionItem& item) {
                  return item.meta.figmaFile == fileKey && item.meta.figmaNode == frame.id;
              });
        if (existing != sessions.cend()) {
            folder = FrameFolder{{existing->id, existing->dir}, false};
            // Read afresh: the user may have changed the item since the list was loaded.
            meta = SessionMeta::load(existing->dir);
        } else if ((folder = newFrameFolder(fileKey, frame.id))) {
            meta = newFrameMeta(folder->item.id, *owner, groupId);
        }
        // An existing item whose metadata no longer loads is skipped.
        if (!folder || !meta)
            continue;
        setFrameFields(*meta, fileKey, fileName, frame);
        if (!writeFrame(folder->item, *image, *meta)) {
            // A half-written new folder would block the frame's name on every later fetch.
            if (folder->isNew)
                QDir(folder->item.dir).removeRecursively();
            continue;
        }
        ++count;
        setFigmaMessage(projectId,
            L(QStringLiteral("„{}”: pobrano {} / {}…"),
                {fileName, QString::number(count), QString::number(frames.size())}));
        if (count % kReloadEvery == 0)
            reloadSessions();
    }
    // The number of frames written; skipped frames are not errors.
    co_return FigmaResult<int>{count};
}
