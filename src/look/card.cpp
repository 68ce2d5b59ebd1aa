/*
 * Paints Card's rounded fill behind its children, with or without a 1-pixel outline; setRadius and
 * setFill repaint at once.
 */
#include "look/card.h"

#include <QPainter>

#include "look/theme.h"

Card::Card(qreal radius, std::optional<QColor> outline, QWidget* parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_fill(Theme::card())
    , m_outline(std::move(outline)) {
}

void Card::setRadius(qreal radius) {
    m_radius = radius;
    update();
}

void Card::setFill(const QColor& fill) {
    m_fill = fill;
    update();
}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(m_fill);
    if (m_outline) {
        // The line centred on the half pixel, so it is sharp and fully inside.
        painter.setPen(QPen(*m_outline, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    } else {
        // Without an outline the fill takes the whole rect, with no pen shrinking its edge.
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }
}
