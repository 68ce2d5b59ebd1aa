/*
 * Draws the coral ring-and-dot mark both as a fixed-size widget and onto images. paint is the one
 * drawing routine, appIcon(side) puts the mark on a rounded page-coloured tile, and appIcon()
 * gathers one such image for each size in appIconSizes.
 */
#include "look/vessamoor_mark.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPixmap>

#include "look/theme.h"

VessamoorMark::VessamoorMark(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Mouse events pass through to whatever lies beneath, so the mark never takes a click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal VessamoorMark::ringWidth(qreal size) {
    // One twelfth of the size, but never under 1.5 pixels: 12 gives 1.5 and 24 gives 2.
    return std::max(size / 12, 1.5);
}

qreal VessamoorMark::dotDiameter(qreal size) {
    return size * 0.28;
}

void VessamoorMark::paint(QPainter& painter, const QPointF& center, qreal size) {
    const qreal ring = ringWidth(size);
    const qreal dot = dotDiameter(size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke lies inside the square, so the mark never spills over its frame.
    painter.setPen(QPen(Theme::coral(), ring));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on the ellipse's edge, so taking the ring width off keeps the outer edge at
    // size / 2: size 24 with ring 2 gives radius 11 and an outer edge at 12.
    const qreal radius = (size - ring) / 2;
    painter.drawEllipse(center, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::coral());
    painter.drawEllipse(center, dot / 2, dot / 2);
    painter.restore();
}

QImage VessamoorMark::appIcon(int side) {
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A small margin, as icon themes leave one, and the corners of a rounded tile; its thin
    // outline keeps the tile apart from a dark panel.
    const qreal margin = side / 16.0;
    const qreal outline = std::max(side / 64.0, 1.0);
    const QRectF tile = QRectF(margin, margin, side - 2 * margin, side - 2 * margin)
                            .adjusted(outline / 2, outline / 2, -outline / 2, -outline / 2);
    painter.setPen(QPen(Theme::border(), outline));
    painter.setBrush(Theme::page());
    painter.drawRoundedRect(tile, tile.width() * 0.22, tile.width() * 0.22);
    // The mark fills 62 % of the tile: for side 64 the margin is 4 and the outline 1, so the tile
    // is 55 wide and the mark 34.1.
    paint(painter, tile.center(), tile.width() * 0.62);
    return image;
}

const QList<int>& VessamoorMark::appIconSizes() {
    static const QList<int> sizes{16, 22, 24, 32, 48, 64, 128, 256, 512};
    return sizes;
}

QIcon VessamoorMark::appIcon() {
    QIcon icon;
    for (const int side : appIconSizes())
        icon.addPixmap(QPixmap::fromImage(appIcon(side)));
    return icon;
}

QSize VessamoorMark::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void VessamoorMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), m_size);
}
