/*
 * Paints a text button with an optional symbol, in a quiet or a coral form. sizeHint adds padding,
 * symbol and gap to the title's width, and paintEvent draws the symbol and title at those same
 * offsets. setBusy puts a Spinner child on the symbol's square, and resizeEvent keeps it centred
 * vertically.
 */
#include "look/ghost_button.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "look/icons.h"
#include "look/spinner.h"
#include "look/theme.h"

namespace {

constexpr qreal kPadX = 11;
constexpr qreal kPadY = 6;
constexpr qreal kIconSize = 14;
constexpr qreal kIconGap = 6;
constexpr qreal kRadius = 7;

} // namespace

GhostButton::GhostButton(const QString& title, const QString& icon, bool prominent,
    std::function<void()> action, QWidget* parent)
    : TitledButton(title, std::move(action), parent)
    , m_icon(icon)
    , m_prominent(prominent) {
}

void GhostButton::setBusy(bool busy) {
    if (busy == isBusy())
        return;
    if (busy) {
        // The spinner takes the label's colour: white on the coral fill, soft ink otherwise.
        m_spinner
            = new Spinner(m_prominent ? QColor(Qt::white) : Theme::inkSoft(), kIconSize, this);
        m_spinner->move(iconRect().topLeft().toPoint());
        m_spinner->show();
    } else {
        delete m_spinner;
        m_spinner = nullptr;
    }
    update();
}

QRectF GhostButton::iconRect() const {
    // A 14-pixel square at the left padding, centred vertically.
    return {kPadX, (height() - kIconSize) / 2.0, kIconSize, kIconSize};
}

void GhostButton::resizeEvent(QResizeEvent* event) {
    TitledButton::resizeEvent(event);
    if (m_spinner)
        m_spinner->move(iconRect().topLeft().toPoint());
}

QFont GhostButton::labelFont() const {
    return Theme::text(14, m_prominent ? Theme::Weight::semibold : Theme::Weight::regular);
}

QSize GhostButton::sizeHint() const {
    const QFontMetricsF metrics(labelFont());
    const bool hasIcon = !Icons::resourcePath(m_icon).isEmpty();
    const qreal iconWidth = hasIcon ? kIconSize + kIconGap : 0;
    // Example with a symbol and a 40-pixel title: 22 + 14 + 6 + 40 = 82 wide. A symbol name with
    // no resource adds nothing.
    const qreal width = kPadX * 2 + iconWidth + metrics.horizontalAdvance(title());
    const qreal height = kPadY * 2 + std::max(metrics.height(), kIconSize);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void GhostButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());

    QColor fill = Qt::transparent;
    if (m_prominent)
        fill = Theme::withOpacity(Theme::coral(), isHovering() ? 0.85 : 1.0);
    else if (isHovering())
        fill = Theme::hover();
    if (!isEnabled())
        fill = Theme::withOpacity(fill, 0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const qreal gap = m_prominent ? focusGap() : 0;
    // While the focus ring shows, the prominent fill is inset 3 pixels and its radius drops from 7
    // to 4, so the coral ring stands apart from the coral fill.
    painter.drawRoundedRect(bounds.adjusted(gap, gap, -gap, -gap), kRadius - gap, kRadius - gap);

    painter.setOpacity(labelOpacity());
    const QColor color = m_prominent ? QColor(Qt::white) : Theme::inkSoft();
    qreal x = kPadX;
    if (!Icons::resourcePath(m_icon).isEmpty()) {
        // While busy, the spinner covers this square, but x still advances so the title stays put.
        if (!isBusy())
            Icons::paint(painter, QRectF(x, 0, kIconSize, height()), m_icon, kIconSize, color);
        x += kIconSize + kIconGap;
    }
    drawLine(painter, x, title(), labelFont(), color);
    // Reset before the ring so the ring is not dimmed with the label.
    painter.setOpacity(1);
    paintFocusRing(painter, bounds, kRadius);
}
