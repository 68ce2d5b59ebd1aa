/*
 * Wraps content in a padded horizontal layout and takes every size from that layout. The row is
 * therefore the content's size plus padding, and it grows with content that wraps.
 */
#include "look/hover_row.h"

#include <QHBoxLayout>
#include <QPainter>

#include "look/theme.h"

HoverRow::HoverRow(QWidget* content, std::function<void()> action, QWidget* parent)
    : HoverRow(content, std::move(action), QMargins(10, 7, 10, 7), parent) {
}

HoverRow::HoverRow(
    QWidget* content, std::function<void()> action, const QMargins& padding, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_content(content) {
    // Expanding horizontally so the row spans the full width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->addWidget(content);
}

QSize HoverRow::sizeHint() const {
    return layout()->sizeHint();
}

QSize HoverRow::minimumSizeHint() const {
    return layout()->minimumSize();
}

bool HoverRow::hasHeightForWidth() const {
    return layout()->hasHeightForWidth();
}

int HoverRow::heightForWidth(int width) const {
    return layout()->totalHeightForWidth(width);
}

void HoverRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::hover());
        painter.drawRoundedRect(QRectF(rect()), 7, 7);
    }
    // The ring is drawn whether or not the row is hovered.
    paintFocusRing(painter, rect(), 7);
}
