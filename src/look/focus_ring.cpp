/*
 * Draws the focus outline in coral at 60% opacity, one pixel wide, inset half a pixel so the
 * stroke lies crisply inside rect.
 */
#include "look/focus_ring.h"

#include <QPainter>

#include "look/theme.h"

namespace FocusRing {

void paint(QPainter& painter, const QRectF& rect, double radius) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::withOpacity(Theme::coral(), 0.6), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

} // namespace FocusRing
