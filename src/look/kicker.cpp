/*
 * Draws a caption as one widget: the mark that VessamoorMark paints, a 16-pixel square centred
 * vertically at the left edge, then the text upper-cased in a bold display font, cut short with an
 * ellipsis when the widget is narrower. The size hint adds the mark, the gap and the text's width,
 * so `setText` asks for a new layout as well as a repaint.
 */
#include "look/kicker.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "look/theme.h"
#include "look/vessamoor_mark.h"

namespace {

constexpr qreal kMarkSize = 16;
constexpr qreal kSpacing = 10;

QFont kickerFont() {
    return Theme::display(12, Theme::Weight::bold, 2.2);
}

} // namespace

Kicker::Kicker(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void Kicker::setText(const QString& text) {
    m_text = text;
    // The width hint depends on the text, so layouts must ask again.
    updateGeometry();
    update();
}

QString Kicker::shownText() const {
    return m_text.toUpper();
}

QSize Kicker::sizeHint() const {
    const QFontMetricsF metrics(kickerFont());
    const qreal width = kMarkSize + kSpacing + metrics.horizontalAdvance(shownText());
    // The taller of mark and text line, so neither is clipped.
    const qreal height = std::max(kMarkSize, metrics.height());
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize Kicker::minimumSizeHint() const {
    // Only the mark's width is required: the text may shrink to an ellipsis instead.
    return {int(kMarkSize), sizeHint().height()};
}

void Kicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal middle = height() / 2.0;
    VessamoorMark::paint(painter, QPointF(kMarkSize / 2, middle), kMarkSize);

    const auto font = kickerFont();
    const QFontMetricsF metrics(font);
    const qreal left = kMarkSize + kSpacing;
    // The text gets what is left after the mark and gap, 26 pixels: in a 100-pixel widget, 74.
    const auto shown = metrics.elidedText(shownText(), Qt::ElideRight, width() - left);
    painter.setFont(font);
    painter.setPen(Theme::inkSoft());
    // Centres the glyphs on the middle: ascent 12 and descent 4 put the baseline 4 below it.
    const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(QPointF(left, baseline), shown);
}
