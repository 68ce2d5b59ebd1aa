#include "itempage/image_cache.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>

namespace ImageCache {

namespace {

// Large enough for the screenshots of a few items, bounded in memory (cost in kilobytes).
constexpr qsizetype kBudgetKB = 192 * 1024;
// Larger pictures are refused rather than decoded (a hostile file can claim huge sizes).
constexpr int kMaxPixels = 64 * 1024 * 1024;

QMutex lock;

QCache<QString, QImage>& pictures() {
    static QCache<QString, QImage> cache(kBudgetKB);
    return cache;
}

// The file as it is now; absent when it is not a file.
std::optional<QString> keyOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    return QStringLiteral("%1\n%2\n%3")
        .arg(path)
        .arg(info.lastModified().toMSecsSinceEpoch())
        .arg(info.size());
}

QImage read(const QString& path) {
    QImageReader reader(path);
    const auto size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    return reader.read();
}

} // namespace

std::optional<QImage> cached(const QString& path) {
    const auto key = keyOf(path);
    if (!key)
        return QImage();
    const QMutexLocker locked(&lock);
    if (const auto* picture = pictures().object(*key))
        return *picture;
    return std::nullopt;
}

QImage image(const QString& path) {
    const auto key = keyOf(path);
    if (!key)
        return {};
    if (const QMutexLocker locked(&lock); const auto* picture = pictures().object(*key))
        return *picture;
    // Decoded unlocked: another thread may look up other pictures meanwhile.
    auto picture = read(path);
    if (!picture.isNull()) {
        const QMutexLocker locked(&lock);
        pictures().insert(
            *key, new QImage(picture), std::max<qsizetype>(picture.sizeInBytes() / 1024, 1));
    }
    return picture;
}

QSize size(const QString& path) {
    return QImageReader(path).size();
}

} // namespace ImageCache
