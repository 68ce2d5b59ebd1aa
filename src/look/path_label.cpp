#include "look/path_label.h"

#include <QFontMetrics>
#include <QPainter>

#include "look/plain_text.h"
#include "look/theme.h"

PathLabel::PathLabel(QWidget* parent)
    : QWidget(parent)
    , m_color(Theme::ink()) {
    setFont(Theme::text(13));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PathLabel::setText(const QString& text, const QColor& color) {
    m_text = text;
    m_color = color;
    setPlainToolTip(this, text);
    updateGeometry();
    update();
}

QSize PathLabel::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize PathLabel::minimumSizeHint() const {
    return {40, QFontMetrics(font()).height()};
}

void PathLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    const auto shown = painter.fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}
