#include "look/vessamoor_mark.h"

#include <algorithm>
#include <cmath>

#include <QPainter>

#include "look/theme.h"

VessamoorMark::VessamoorMark(qreal size, QWidget* parent)
    : QWidget(parent)
    , m_size(size) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal VessamoorMark::ringWidth(qreal size) {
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
    const qreal radius = (size - ring) / 2;
    painter.drawEllipse(center, radius, radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::coral());
    painter.drawEllipse(center, dot / 2, dot / 2);
    painter.restore();
}

QSize VessamoorMark::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void VessamoorMark::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, QRectF(rect()).center(), m_size);
}
