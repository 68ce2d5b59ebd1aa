/*
 * Sizes and paints BarButton as a 12-pixel symbol, the semibold title and an optional smaller
 * shortcut hint, laid out left to right with 14-pixel side padding and 8-pixel gaps. sizeHint adds
 * up the same pieces that paintEvent draws, so the two must change together. Hover, enabled state,
 * label opacity and the focus ring come from TitledButton.
 */
#include "look/bar_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "look/icons.h"
#include "look/theme.h"

namespace {

constexpr qreal kPadX = 14;
constexpr qreal kPadY = 8;
constexpr qreal kGap = 8;
constexpr qreal kIconSize = 12;
constexpr qreal kRadius = 8;

QFont titleFont() {
    return Theme::text(14, Theme::Weight::semibold);
}

QFont hintFont() {
    return Theme::text(12);
}

} // namespace

BarButton::BarButton(const QString& title, const QString& icon,
    const std::optional<QString>& shortcut, bool prominent, std::function<void()> action,
    QWidget* parent)
    : TitledButton(title, std::move(action), parent)
    , m_icon(icon)
    , m_shortcut(shortcut)
    , m_prominent(prominent) {
}

QSize BarButton::sizeHint() const {
    const QFontMetricsF metrics(titleFont());
    // For a title 60 wide the width is 28 + 12 + 8 + 60 = 108, and a 30-wide hint adds 38.
    qreal width = kPadX * 2 + kIconSize + kGap + metrics.horizontalAdvance(title());
    qreal height = std::max(metrics.height(), kIconSize);
    if (m_shortcut) {
        const QFontMetricsF hint(hintFont());
        width += kGap + hint.horizontalAdvance(*m_shortcut);
        height = std::max(height, hint.height());
    }
    return {int(std::ceil(width)), int(std::ceil(height + kPadY * 2))};
}

void BarButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 1-pixel border sharp and fully inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);

    if (m_prominent) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(
            Theme::withOpacity(Theme::coral(), isEnabled() ? (isHovering() ? 0.85 : 1.0) : 0.5));
        const qreal gap = focusGap();
        // The fill shrinks by focusGap and its radius shrinks by the same amount, so its corners
        // follow the focus ring drawn around the full rect.
        painter.drawRoundedRect(
            bounds.adjusted(gap, gap, -gap, -gap), kRadius - gap, kRadius - gap);
    } else {
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(isHovering() ? Theme::selected() : Theme::card());
        painter.drawRoundedRect(bounds, kRadius, kRadius);
    }

    painter.setOpacity(labelOpacity());
    const QColor ink = m_prominent ? QColor(Qt::white) : Theme::ink();
    qreal x = kPadX;
    Icons::paint(painter, QRectF(x, 0, kIconSize, height()), m_icon, kIconSize, ink);
    x += kIconSize + kGap;

    // drawLine's result is taken as the width it used, which moves the hint past the title.
    x += drawLine(painter, x, title(), titleFont(), ink) + kGap;
    if (m_shortcut)
        drawLine(painter, x, *m_shortcut, hintFont(),
            m_prominent ? Theme::withOpacity(Qt::white, 0.8) : Theme::inkFaint());
    // Opacity goes back to 1 before the ring, so a faded label does not fade the focus ring.
    painter.setOpacity(1);
    paintFocusRing(painter, rect(), kRadius);
}
