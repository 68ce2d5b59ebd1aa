/*
 * Draws the title in coral at text size 14, left-aligned and vertically centred, sized to its text
 * plus 2 pixels.
 */
#include "look/destructive_text_button.h"

#include <QPainter>

#include "look/theme.h"

DestructiveTextButton::DestructiveTextButton(const QString& title, std::function<void()> action)
    : TitledButton(title, std::move(action), nullptr) {
    setFont(Theme::text(14));
}

QSize DestructiveTextButton::sizeHint() const {
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(title()) + 2, metrics.height()};
}

void DestructiveTextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Hovering dims the label to 0.85 of its usual opacity.
    painter.setOpacity(labelOpacity() * (isHovering() ? 0.85 : 1.0));
    painter.setPen(Theme::coral());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, title());
    // The opacity is reset so the focus ring is drawn at full strength.
    painter.setOpacity(1);
    paintFocusRing(painter, rect(), 4);
}
