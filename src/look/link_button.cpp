/*
 * Paints a title in the accent colour, underlined while HoverButton reports the pointer over it
 * and faded by its label opacity, with a focus ring above. The size hint measures the title in
 * that same font, so `setTitle` asks for a new layout and a repaint.
 */
#include "look/link_button.h"

#include <QPainter>

#include "look/theme.h"

LinkButton::LinkButton(const QString& title, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_title(title) {
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void LinkButton::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QFont LinkButton::labelFont() const {
    auto font = Theme::text(13);
    font.setUnderline(isHovering());
    return font;
}

QSize LinkButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    // One pixel more than the text's width and two more than its height.
    return {metrics.horizontalAdvance(m_title) + 1, metrics.height() + 2};
}

void LinkButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    painter.setFont(labelFont());
    painter.setPen(Theme::accent());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // Back to full opacity so the focus ring is not faded with the label.
    painter.setOpacity(1);
    paintFocusRing(painter, rect(), 4);
}
