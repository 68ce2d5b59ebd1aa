/*
 * Keeps the title and the accessible name in step and gives subclasses drawLine, which paints one
 * line of text centred in the button's height.
 */
#include "look/titled_button.h"

#include <QFontMetricsF>
#include <QPainter>

TitledButton::TitledButton(const QString& title, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_title(title) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void TitledButton::setTitle(const QString& title) {
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

qreal TitledButton::drawLine(
    QPainter& painter, qreal x, const QString& text, const QFont& font, const QColor& color) const {
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    // A baseline at mid-height plus half of ascent minus descent centres the glyph box: ascent 12
    // and descent 4 at height 30 give a baseline at 19.
    painter.drawText(QPointF(x, height() / 2.0 + (metrics.ascent() - metrics.descent()) / 2), text);
    return metrics.horizontalAdvance(text);
}
