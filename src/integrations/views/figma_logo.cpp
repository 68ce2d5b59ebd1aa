/*
 * Paints the logo from five shapes in a grid of squares two columns wide and three rows tall, each
 * square a third of the widget's height. Four are cells built by cell, with chosen corners rounded
 * to half a square, and one is a circle. The widget's size is fixed to its size hint when it is
 * built.
 */
#include "integrations/views/figma_logo.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// A cell of the mark with the chosen corners rounded at radius r.
QPainterPath cell(
    const QRectF& box, qreal r, bool topLeft, bool topRight, bool bottomRight, bool bottomLeft) {
    QPainterPath path;
    // A rounded corner adds an arc inside the 2r-square at that corner; a square one runs a
    // straight line to the corner point.
    const auto corner = [&](bool round, QPointF square, QRectF arc, qreal start) {
        if (round)
            path.arcTo(arc, start, 90);
        else
            path.lineTo(square);
    };
    // Starts on the top edge, past the top-left rounding when that corner is rounded.
    path.moveTo(box.left() + (topLeft ? r : 0), box.top());
    corner(topRight, box.topRight(), QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90);
    corner(bottomRight, box.bottomRight(),
        QRectF(box.right() - 2 * r, box.bottom() - 2 * r, 2 * r, 2 * r), 0);
    corner(
        bottomLeft, box.bottomLeft(), QRectF(box.left(), box.bottom() - 2 * r, 2 * r, 2 * r), 270);
    corner(topLeft, box.topLeft(), QRectF(box.left(), box.top(), 2 * r, 2 * r), 180);
    path.closeSubpath();
    return path;
}

} // namespace

FigmaLogo::FigmaLogo(int height, QWidget* parent)
    : QWidget(parent)
    , m_height(height) {
    // Fixed at construction, so the logo never stretches to the layout around it.
    setFixedSize(sizeHint());
}

QSize FigmaLogo::sizeHint() const {
    // Two thirds of the height, rounded; for example a height of 22 gives a width of 15.
    return {qRound(m_height * 2.0 / 3.0), m_height};
}

void FigmaLogo::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // For a height of 22, s is about 7.33 and r about 3.67, so a rounded corner spans a full half
    // of a square.
    const qreal s = m_height / 3.0;
    const qreal r = s / 2;
    const auto box = [s](int column, int row) { return QRectF(column * s, row * s, s, s); };
    const auto fill = [&](const QPainterPath& path, const char* color) {
        painter.fillPath(path, QColor(QString::fromLatin1(color)));
    };
    // Left cells round their left side; the right ones their right side.
    fill(cell(box(0, 0), r, true, false, false, true), "#F24E1E");
    fill(cell(box(1, 0), r, false, true, true, false), "#FF7262");
    fill(cell(box(0, 1), r, true, false, false, true), "#A259FF");
    QPainterPath circle;
    // The circle fills the whole right square of the middle row.
    circle.addEllipse(box(1, 1));
    fill(circle, "#1ABCFE");
    // The bottom cell rounds three corners and leaves only its top right square.
    fill(cell(box(0, 2), r, true, false, true, true), "#0ACF83");
}
