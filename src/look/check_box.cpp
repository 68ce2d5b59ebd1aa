/*
 * Paints a rounded box that is outlined in soft ink when unchecked and filled coral with a white
 * checkmark when checked, at 40% opacity when disabled.
 */
#include "look/check_box.h"

#include <QPainter>

#include "look/icons.h"
#include "look/theme.h"

CheckBox::CheckBox(bool checked, QWidget* parent)
    : QWidget(parent)
    , m_checked(checked) {
    setFixedSize(side, side);
    // Clicks reach the wrapping button instead.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CheckBox::setChecked(bool checked) {
    if (m_checked == checked)
        return;
    m_checked = checked;
    update();
}

void CheckBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.4);
    const qreal lineWidth = 1.5;
    // The box is inset by half the pen width, 0.75, so the 1.5-pixel line stays inside the
    // 18-pixel square.
    const QRectF box
        = QRectF(rect()).adjusted(lineWidth / 2, lineWidth / 2, -lineWidth / 2, -lineWidth / 2);
    painter.setPen(QPen(m_checked ? Theme::coral() : Theme::inkSoft(), lineWidth));
    painter.setBrush(m_checked ? QBrush(Theme::coral()) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 4, 4);
    if (m_checked)
        Icons::paint(painter, rect(), QStringLiteral("checkmark"), 11, Qt::white);
}
