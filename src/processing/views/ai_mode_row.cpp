/*
 * Paints the rounded fill behind the row's content while it is selected or hovered; HoverRow takes
 * the content, the action and the 10/9 px margins.
 */
#include "processing/views/ai_mode_row.h"

#include <QPainter>

#include "look/theme.h"

AIModeRow::AIModeRow(bool selected, std::function<void()> action, QWidget* content, QWidget* parent)
    : HoverRow(content, std::move(action), QMargins(10, 9, 10, 9), parent)
    , m_selected(selected) {
}

void AIModeRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_selected || isHovering()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::selected());
        painter.drawRoundedRect(QRectF(rect()), 10, 10);
    }
    // The focus ring shares the fill's 10 px corner radius.
    paintFocusRing(painter, rect(), 10);
}
