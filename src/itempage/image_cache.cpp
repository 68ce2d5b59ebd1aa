#include "itempage/image_cache.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImageReader>

namespace ImageCache {

namespace {

// Large enough for the screenshots of a few items, bounded in memory (cost in kilobytes).
constexpr qsizetype kBudgetKB = 192 * 1024;
// Larger pictures are refused rather than decoded (a hostile file can claim huge sizes).
constexpr int kMaxPixels = 64 * 1024 * 1024;

QImage read(const QString& path) {
    QImageReader reader(path);
    const auto size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels)
        return {};
    return reader.read();
}

} // namespace

QImage image(const QString& path) {
    static QCache<QString, QImage> cache(kBudgetKB);
    const QFileInfo info(path);
    if (!info.isFile())
        return {};
    const auto key = QStringLiteral("%1\n%2\n%3")
                         .arg(path)
                         .arg(info.lastModified().toMSecsSinceEpoch())
                         .arg(info.size());
    if (const auto* cached = cache.object(key))
        return *cached;
    auto picture = read(path);
    if (!picture.isNull())
        cache.insert(
            key, new QImage(picture), std::max<qsizetype>(picture.sizeInBytes() / 1024, 1));
    return picture;
}

} // namespace ImageCache
