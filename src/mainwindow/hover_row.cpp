/*
 * Puts one content widget into a padded HoverButton and paints a rounded hover fill and focus
 * ring. The size hints are the layout's, so the row is as tall as its content plus the 7-pixel top
 * and bottom margins.
 */
#include "mainwindow/hover_row.h"

#include <QHBoxLayout>
#include <QPainter>

#include "mainwindow/theme.h"

HoverRow::HoverRow(QWidget* content, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_content(content) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 7, 10, 7);
    layout->setSpacing(0);
    layout->addWidget(content);
}

QSize HoverRow::sizeHint() const {
    return layout()->sizeHint();
}

QSize HoverRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

void HoverRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        // The fill and the focus ring use the same 7-pixel radius, so both shapes line up.
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    paintFocusRing(painter, rect(), 7);
}
