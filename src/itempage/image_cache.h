#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

// Decoded screenshots, kept by file path and modification time, so a repaint never reads the
// file again and a replaced file is read afresh. Safe to use from any thread.
namespace ImageCache {

// The picture; null when the file is missing or is not an image.
QImage image(const QString& path);
// The picture when it was decoded before and its file has not changed since; a null picture
// when there is no such file.
std::optional<QImage> cached(const QString& path);
// The picture's size as the file's header gives it, without decoding it; invalid when the file
// cannot be read as an image.
QSize size(const QString& path);

} // namespace ImageCache
