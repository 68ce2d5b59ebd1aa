#pragma once

#include <QImage>
#include <QString>

// Decoded screenshots, kept by file path and modification time, so a repaint never reads the
// file again and a replaced file is read afresh.
namespace ImageCache {

// The picture; null when the file is missing or is not an image.
QImage image(const QString& path);

} // namespace ImageCache
