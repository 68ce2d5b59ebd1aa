/*
 * Wraps a ShapedText in a widget: the constructor hands it the text and the widget's resolved
 * font, the setters pass changes on and ask the layout to measure again, and painting lays the
 * text out at the widget's current width.
 */
#include "look/paragraph.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

Paragraph::Paragraph(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    setFont(font);
    m_shaped.setText(text);
    // this->font() rather than the argument: the font as the widget resolved it.
    m_shaped.setFont(this->font());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Lets layouts ask heightForWidth, so a narrower column makes the paragraph taller.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Paragraph::setLineSpacing(qreal extra) {
    m_shaped.setLineSpacing(extra);
    updateGeometry();
    update();
}

void Paragraph::setFormats(const QList<QTextLayout::FormatRange>& formats) {
    m_shaped.setFormats(formats);
    updateGeometry();
    update();
}

qreal Paragraph::firstBaseline() const {
    // Taken from the widget font's ascent alone; runs in other formats do not move it.
    return QFontMetricsF(font()).ascent();
}

QSize Paragraph::sizeHint() const {
    const auto natural = m_shaped.naturalSize();
    return {int(std::ceil(natural.width())), int(std::ceil(natural.height()))};
}

QSize Paragraph::minimumSizeHint() const {
    // At most 40 pixels wide and one line high; wrapping supplies the rest of the height.
    return {std::min(sizeHint().width(), 40), int(std::ceil(QFontMetricsF(font()).height()))};
}

int Paragraph::heightForWidth(int width) const {
    return m_shaped.heightForWidth(width);
}

void Paragraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    m_shaped.laidOut(width()).draw(&painter, QPointF(0, 0));
}

void Paragraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        // A font set later or inherited from a parent reaches the shaped text too, and the layout
        // measures again.
        m_shaped.setFont(font());
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
