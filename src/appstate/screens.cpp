// Screenshots stored into an item folder: by import, by a drop on an item, or picked for it.
#include "appstate/app_state.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryFile>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include "appstate/material_type.h"
#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/localization.h"

namespace {

const QString kScreensPrefix = QStringLiteral("screens/");

QString screenName(int number) {
    return kScreensPrefix + QStringLiteral("%1.png").arg(number, 3, 10, QLatin1Char('0'));
}

// The image as PNG bytes: a PNG as it stands, anything else converted. Nothing when the file is
// not a regular file or does not decode as a picture (an empty file, an unsupported format).
std::optional<QByteArray> pngBytes(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const auto image = reader.read();
    if (image.isNull())
        return std::nullopt;
    if (QFileInfo(path).suffix().toLower() == QLatin1String("png"))
        return FileIO::readBytes(path);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// Puts the bytes under the first free number from `number` on; a stored screenshot is never
// replaced. The number used, or nothing when the file could not be written.
std::optional<int> storeScreen(const QString& dir, int number, const QByteArray& bytes) {
    QTemporaryFile file(dir + QStringLiteral("/screens/.incoming-XXXXXX"));
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return std::nullopt;
    // rename() never replaces an existing file, so a name taken meanwhile moves us on.
    for (; number < std::numeric_limits<int>::max(); ++number) {
        const auto destination = dir + u'/' + screenName(number);
        if (QFileInfo::exists(destination))
            continue;
        if (file.rename(destination)) {
            file.setAutoRemove(false);
            return number;
        }
        if (!QFileInfo::exists(destination))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

QList<Screenshot> AppState::copyScreens(
    const QStringList& images, const QString& dir, int existing, std::stop_token stop) {
    QDir().mkpath(dir + QStringLiteral("/screens"));
    QList<Screenshot> stored;
    int counter = existing;
    for (const auto& image : images) {
        if (stop.stop_requested())
            break;
        const auto bytes = pngBytes(image);
        if (!bytes)
            continue;
        const auto number = storeScreen(dir, counter + 1, *bytes);
        if (!number)
            continue;
        counter = *number;
        Screenshot record;
        record.file = screenName(*number);
        record.window = QFileInfo(image).fileName();
        record.source = QStringLiteral("added");
        stored.append(record);
    }
    return stored;
}

QCoro::Task<QList<Screenshot>> AppState::copyScreensInBackground(
    QStringList images, QString dir, int existing) {
    auto copying = QtConcurrent::run(BackgroundPool::instance(),
        [=, stop = m_quitting.get_token()] { return copyScreens(images, dir, existing, stop); });
    const auto stored = co_await copying;
    co_return stored;
}

int AppState::screenCount(const QList<Screenshot>& screens) {
    int highest = 0;
    for (const auto& screen : screens) {
        if (!screen.file.startsWith(kScreensPrefix))
            continue;
        // Every digit counts, so numbers past 999 read back whole.
        const auto rest = QStringView(screen.file).mid(kScreensPrefix.size());
        qsizetype digits = 0;
        while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128)
            ++digits;
        bool ok = false;
        const int number = rest.left(digits).toInt(&ok);
        if (ok)
            highest = std::max(highest, number);
    }
    return highest;
}

QCoro::Task<bool> AppState::addScreens(QStringList files, SessionItem target) {
    QStringList images;
    for (const auto& file : files) {
        if (MaterialType::isImage(file))
            images.append(file);
    }
    if (images.isEmpty()) {
        const bool imported
            = co_await importFiles(files, target.meta.projectId, target.meta.groupId);
        co_return imported;
    }

    switch (target.status) {
    case SessionStatus::recording:
    case SessionStatus::transcribing:
    case SessionStatus::analyzing:
    case SessionStatus::waitingForSpace:
        showError(L(
            QStringLiteral("Ten materiał jest właśnie przetwarzany — dodaj zrzuty, gdy skończy.")));
        co_return false;
    case SessionStatus::ready:
    case SessionStatus::done:
    case SessionStatus::error:
    case SessionStatus::notProcessed:
        break;
    }
    const auto before = SessionMeta::load(target.dir);
    if (!before)
        co_return false;

    const int existing = screenCount(before->screens);
    const auto stored = co_await copyScreensInBackground(images, target.dir, existing);
    if (stored.isEmpty()) {
        showError(L(QStringLiteral("Nie udało się wczytać zrzutów.")));
        co_return false;
    }

    // Read again: the record may have changed while the images were being stored. Images that
    // no record lists would never show, so a failed save takes them away and tells the user.
    const auto discard = [&] {
        for (const auto& screen : stored)
            QFile::remove(target.dir + u'/' + screen.file);
    };
    auto meta = SessionMeta::load(target.dir);
    if (!meta) {
        discard();
        showRecordUnreadable(target.dir + QStringLiteral("/session.json"));
        co_return false;
    }
    meta->screens.append(stored);
    if (target.result)
        meta->pendingChanges = true;
    if (const auto saved = meta->save(target.dir); !saved) {
        discard();
        showSaveFailed(saved.error());
        co_return false;
    }

    if (config.autoAnalyze.value_or(true) && target.result)
        process(target.folder(), true);
    else
        reloadSessions();
    co_return true;
}
