#include "look/paragraph.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

Paragraph::Paragraph(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Paragraph::setLineSpacing(qreal extra) {
    m_lineSpacing = extra;
    updateGeometry();
    update();
}

void Paragraph::setFormats(const QList<QTextLayout::FormatRange>& formats) {
    m_formats = formats;
    updateGeometry();
    update();
}

qreal Paragraph::firstBaseline() const {
    return QFontMetricsF(font()).ascent();
}

qreal Paragraph::layOut(QTextLayout& layout, qreal width) const {
    // Line feeds in stored texts break lines as they do in a label.
    auto text = m_text;
    text.replace(u'\n', QChar::LineSeparator);
    layout.setText(text);
    layout.setFont(font());
    layout.setFormats(m_formats);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    bool first = true;
    for (auto line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (!first)
            y += m_lineSpacing;
        first = false;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return first ? QFontMetricsF(font()).height() : y;
}

QSize Paragraph::sizeHint() const {
    QTextLayout layout;
    const auto height = layOut(layout, 1e6);
    return {int(std::ceil(layout.maximumWidth())), int(std::ceil(height))};
}

QSize Paragraph::minimumSizeHint() const {
    return {std::min(sizeHint().width(), 40), int(std::ceil(QFontMetricsF(font()).height()))};
}

int Paragraph::heightForWidth(int width) const {
    QTextLayout layout;
    return int(std::ceil(layOut(layout, std::max(width, 1))));
}

void Paragraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    QTextLayout layout;
    layOut(layout, width());
    layout.draw(&painter, QPointF(0, 0));
}

void Paragraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange)
        updateGeometry();
    QWidget::changeEvent(event);
}
