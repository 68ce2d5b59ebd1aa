/*
 * Turns a received upload into an item. The recording's modification time is set to the phone's
 * date, the recording goes through AppState's ordinary import, and the new item is found through
 * phone.lastImportedId. Photos are then converted and copied on the background pool, and their
 * records, together with the date, go into the item's metadata in one update. The note and the
 * title come last.
 */
#include "phonelink/phone_import.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "appstate/app_state.h"
#include "library/background_pool.h"
#include "library/localization.h"
#include "phonelink/photo_decoder.h"

namespace {

// The topic the item goes to: the named project, else the inbox.
QString topicOf(const AppState& state, const UploadRequest& request) {
    // An unknown project id falls back to the inbox rather than failing the import.
    return state.project(request.projectId) ? request.projectId : kInboxId;
}

// The group, only when the chosen project has it.
std::optional<QString> groupOf(
    const AppState& state, const QString& projectId, const UploadRequest& request) {
    const auto project = state.project(projectId);
    // With no such project, or no group named in the request, the item goes in no group.
    if (!project || !request.groupId)
        return std::nullopt;
    const auto groups = project->groups.value_or(QList<ItemGroup>{});
    const bool known = std::any_of(groups.begin(), groups.end(),
        [&](const ItemGroup& group) { return group.id == *request.groupId; });
    return known ? request.groupId : std::nullopt;
}

// Converts the photos one after another and stores them as the item's next screenshots, each
// with its window text; a quit ends it before the next photo. Runs off the GUI thread.
QList<Screenshot> storePhotos(const QList<PhoneImport::Photo>& photos, const QStringList& windows,
    const QString& itemDir, int existing, std::stop_token quitting) {
    QList<Screenshot> stored;
    for (qsizetype i = 0; i < photos.size() && !quitting.stop_requested(); ++i) {
        const auto& photo = photos[i];
        const auto png = photo.path + QStringLiteral(".png");
        // A photo that fails to convert is skipped, so the result may be shorter than photos;
        // windows stays indexed by i, so each record keeps its own photo's label.
        if (!PhotoDecoder::convert(photo.path, png))
            continue;
        // The start index counts the item's screenshots plus those stored in this loop, so
        // numbering continues: with 3 existing and one already stored, the next starts at 4.
        auto records = AppState::copyScreens({png}, itemDir, existing + int(stored.size()));
        // The converted PNG is only a temporary and is removed whether or not the copy worked.
        QFile::remove(png);
        if (records.isEmpty())
            continue;
        auto record = records.first();
        record.t = photo.t;
        record.app = QStringLiteral("iPhone");
        record.window = windows[i];
        record.source = QStringLiteral("live");
        stored.append(record);
    }
    return stored;
}

} // namespace

namespace PhoneImport {

QCoro::Task<std::optional<Imported>> run(
    AppState& state, QString recording, UploadRequest request, QList<Photo> photos) {
    std::optional<QDateTime> date;
    if (request.date) {
        // The date arrives in seconds, possibly fractional; times 1000 gives the milliseconds
        // QDateTime expects.
        date = QDateTime::fromMSecsSinceEpoch(qint64(*request.date * 1000));
        QFile file(recording);
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(*date, QFileDevice::FileModificationTime);
    }
    const auto projectId = topicOf(state, request);
    const auto groupId = groupOf(state, projectId, request);

    // Cleared first so that an id left from an earlier import is not taken for this one; if the
    // import sets none, nothing is returned.
    state.phone.lastImportedId.reset();
    const QStringList files{recording};
    co_await state.importFiles(files, projectId, groupId);
    const auto id = state.phone.lastImportedId;
    const auto imported = id ? state.item(*id) : std::nullopt;
    if (!imported)
        co_return std::nullopt;
    const auto folder = imported->folder();

    QList<Screenshot> screens;
    if (!photos.isEmpty()) {
        const auto existing = AppState::screenCount(imported->meta.screens);
        QStringList windows;
        for (const auto& photo : photos)
            windows.append(L(QStringLiteral("Zdjęcie {}"), {QString::number(photo.position + 1)}));
        auto storing = QtConcurrent::run(BackgroundPool::instance(),
            [photos, windows, dir = folder.dir, existing, quitting = state.quitting()] {
                return storePhotos(photos, windows, dir, existing, quitting);
            });
        screens = co_await storing;
    }
    // The file's creation time cannot be set here, so the date the phone sent goes into the
    // record itself.
    if (!screens.isEmpty() || date) {
        state.updateMeta(folder, [&](SessionMeta& meta) {
            meta.screens.append(screens);
            if (date)
                meta.startedAt = *date;
        });
    }
    if (request.note && !request.note->isEmpty()) {
        // Looked up again so each setter gets the item as it stands after the earlier updates.
        if (const auto current = state.item(folder.id)) {
            state.setUserNote(request.note->trimmed(), *current);
            state.forgetSearchText(folder.id);
        }
    }
    if (request.title && !request.title->isEmpty()) {
        if (const auto current = state.item(folder.id))
            state.setTitle(request.title->trimmed(), *current);
    }
    // The title returned is the one made by the import, read before the phone's title is set.
    co_return Imported{folder.id, imported->title()};
}

} // namespace PhoneImport
