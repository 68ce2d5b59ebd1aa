/*
 * Turns symbol names into tinted images. A fixed table maps each name to an SVG resource. image
 * renders that resource at the wanted size and pixel ratio, recolours its shape and keeps the
 * result in a bounded cache. paint and icon build on image, so an unknown name draws nothing and
 * gives a null image or an empty icon.
 */
#include "look/icons.h"

#include <cmath>

#include <QCache>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QSvgRenderer>

namespace Icons {
namespace {

// Symbol name → Bootstrap Icons file in resources/icons/. To add one, copy the SVG from
// /usr/share/bootstrap-icons/svg (package "bootstrap-icons") and add its row here.
const QHash<QString, QString>& symbolFiles() {
    // Built on the first call and shared after that.
    static const QHash<QString, QString> files = {
        {"apple.logo", "apple"},
        {"arrow.clockwise", "arrow-clockwise"},
        {"arrow.down.to.line", "download"},
        {"arrow.right", "arrow-right"},
        {"arrow.triangle.branch", "diagram-2"},
        {"arrow.up.circle.fill", "arrow-up-circle-fill"},
        {"arrow.up.right.square", "box-arrow-up-right"},
        {"arrow.uturn.backward", "arrow-counterclockwise"},
        {"bubble.left.and.text.bubble.right", "chat-left-dots"},
        {"calendar", "calendar"},
        {"camera.viewfinder", "camera"},
        {"character.bubble", "translate"},
        {"checklist", "list-check"},
        {"checkmark", "check-lg"},
        {"checkmark.circle", "check-circle"},
        {"checkmark.circle.fill", "check-circle-fill"},
        {"chevron.down", "chevron-down"},
        {"chevron.left", "chevron-left"},
        {"chevron.left.forwardslash.chevron.right", "code-slash"},
        {"chevron.right", "chevron-right"},
        {"doc", "file-earmark"},
        {"doc.on.doc", "files"},
        {"doc.richtext", "file-earmark-richtext"},
        {"doc.text", "file-earmark-text"},
        {"ellipsis", "three-dots"},
        {"envelope", "envelope"},
        {"envelope.badge", "envelope-exclamation"},
        {"envelope.fill", "envelope-fill"},
        {"exclamationmark.triangle", "exclamation-triangle"},
        {"exclamationmark.triangle.fill", "exclamation-triangle-fill"},
        {"externaldrive.fill", "hdd-fill"},
        {"folder", "folder"},
        {"gearshape", "gear"},
        {"globe", "globe"},
        {"house", "house"},
        {"iphone", "phone"},
        {"keyboard", "keyboard"},
        {"line.3.horizontal.decrease", "filter"},
        {"magnifyingglass", "search"},
        {"mic", "mic"},
        {"mic.fill", "mic-fill"},
        {"minus", "dash-lg"},
        {"number", "hash"},
        {"pause.fill", "pause-fill"},
        {"pencil", "pencil"},
        {"pencil.and.outline", "vector-pen"},
        {"person.crop.circle", "person-circle"},
        {"phone", "telephone"},
        {"phone.fill", "telephone-fill"},
        {"photo", "image"},
        {"pin", "pin-angle"},
        {"play.fill", "play-fill"},
        {"plus", "plus-lg"},
        {"record.circle", "record-circle"},
        {"sidebar.left", "layout-sidebar"},
        {"sparkles", "stars"},
        {"square", "square"},
        {"square.and.arrow.down.on.square", "box-arrow-in-down"},
        {"square.and.arrow.up", "box-arrow-up"},
        {"square.and.arrow.up.on.square", "box-arrow-up"},
        {"square.grid.2x2", "grid"},
        {"square.on.circle", "bounding-box-circles"},
        {"square.stack.3d.up", "stack"},
        {"stop.fill", "stop-fill"},
        {"text.alignleft", "text-left"},
        {"text.bubble", "chat-left-text"},
        {"trash", "trash3"},
        {"tray", "inbox"},
        {"tray.and.arrow.down", "box-arrow-in-down"},
        {"tray.full", "inbox-fill"},
        {"waveform", "soundwave"},
        {"waveform.slash", "volume-mute"},
        {"xmark", "x-lg"},
        {"xmark.circle", "x-circle"},
        {"xmark.circle.fill", "x-circle-fill"},
    };
    return files;
}

QSvgRenderer* renderer(const QString& path) {
    static QHash<QString, QSvgRenderer*> renderers;
    // The reference inserts an empty slot on the first lookup. The renderer made for it then stays
    // for the program's life, one per path.
    auto*& entry = renderers[path];
    if (!entry)
        entry = new QSvgRenderer(path);
    return entry;
}

} // namespace

QString resourcePath(const QString& symbol) {
    const auto file = symbolFiles().value(symbol);
    // An unknown symbol gives an empty path, which every caller here checks before drawing.
    return file.isEmpty() ? QString() : QStringLiteral(":/icons/%1.svg").arg(file);
}

QStringList symbols() {
    // Sorted, since the hash's order is arbitrary.
    auto names = symbolFiles().keys();
    names.sort();
    return names;
}

QImage image(const QString& symbol, qreal size, const QColor& color, qreal devicePixelRatio) {
    const auto path = resourcePath(symbol);
    // No resource, or a size of zero or less, gives a null image.
    if (path.isEmpty() || size <= 0)
        return {};
    // Every input that changes the pixels is part of the key; the colour goes in as hexadecimal
    // ARGB.
    const auto key = QStringLiteral("%1|%2|%3|%4")
                         .arg(symbol)
                         .arg(size)
                         .arg(color.rgba(), 0, 16)
                         .arg(devicePixelRatio);
    // Bounded: animated colours (hover fades) would otherwise add entries without end.
    static QCache<QString, QImage> cache(512);
    // A hit returns a copy of the cached image without rendering again.
    if (const auto* found = cache.object(key))
        return *found;

    // Counted in pixels, not points: size 14 at ratio 2 gives a 28-pixel square.
    const int side = int(std::ceil(size * devicePixelRatio));
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    // Cleared to transparent first, so the parts the shape leaves uncovered stay clear after
    // recolouring.
    result.fill(Qt::transparent);
    {
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        // Renders the SVG stretched over the full square.
        renderer(path)->render(&painter, QRectF(0, 0, side, side));
        // The SVGs are single-colour shapes: keep their coverage, take the wanted colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(result.rect(), color);
    }
    // With the ratio set, the image draws at its logical size, 14 in the example above.
    result.setDevicePixelRatio(devicePixelRatio);
    // The cache owns the copy it is given; the caller gets its own copy.
    cache.insert(key, new QImage(result));
    return result;
}

void paint(
    QPainter& painter, const QRectF& rect, const QString& symbol, qreal size, const QColor& color) {
    // A painter with no device draws at ratio 1.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const auto picture = image(symbol, size, color, ratio);
    if (picture.isNull())
        return;
    // Centred in rect at the symbol's size: a 28-wide rect with size 14 puts the symbol 7 pixels
    // in.
    const QRectF target(rect.center().x() - size / 2, rect.center().y() - size / 2, size, size);
    painter.save();
    // Smooth scaling for when the device's ratio differs from the image's.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
    painter.restore();
}

QIcon icon(const QString& symbol, const QColor& color) {
    QIcon result;
    // An unknown symbol gives a null QIcon.
    if (resourcePath(symbol).isEmpty())
        return result;
    // Three pixel sizes at ratio 1, so the icon holds a pixmap near each common size.
    for (const int size : {16, 24, 32})
        result.addPixmap(QPixmap::fromImage(image(symbol, size, color, 1)));
    return result;
}

} // namespace Icons
