/*
 * Paints a square symbol button whose hover look fades in and out. hoverChanged animates
 * m_progress towards 1 or 0. Each step repaints, blending the fill's opacity and the symbol's
 * colour by that progress.
 */
#include "look/hover_icon_button.h"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "look/icons.h"
#include "look/plain_text.h"
#include "look/theme.h"

namespace {

QColor blend(const QColor& from, const QColor& to, qreal t) {
    // Linear per channel, alpha included: at t = 0.5, alphas of 0 and 1 blend to 0.5.
    const auto mix = [t](float a, float b) { return a + (b - a) * float(t); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

HoverIconButton::HoverIconButton(const QString& icon, const QString& help, bool destructive,
    qreal size, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_icon(icon)
    , m_destructive(destructive)
    , m_size(size)
    , m_animation(new QVariantAnimation(this)) {
    // A fractional size rounds up: 27.5 gives a 28-pixel square.
    const int side = int(std::ceil(size));
    setFixedSize(side, side);
    setPlainToolTip(this, help);
    setAccessibleName(help);
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_progress = value.toReal();
        update();
    });
}

QSize HoverIconButton::sizeHint() const {
    const int side = int(std::ceil(m_size));
    return {side, side};
}

void HoverIconButton::hoverChanged() {
    m_animation->stop();
    // Starting from the current progress lets a fade that reverses halfway turn back without a
    // jump.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(isHovering() ? 1.0 : 0.0);
    m_animation->start();
}

void HoverIconButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());

    const QColor hoverFill
        = m_destructive ? Theme::withOpacity(Theme::coral(), 0.12) : Theme::hover();
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(hoverFill, m_progress));
    painter.drawRoundedRect(bounds, 8, 8);

    const QColor hoverInk = m_destructive ? Theme::coral() : Theme::ink();
    painter.setOpacity(labelOpacity());
    // The symbol stays 14 pixels whatever the button's size, centred in it, its colour moving from
    // faint ink towards the hover ink.
    Icons::paint(painter, bounds, m_icon, 14, blend(Theme::inkFaint(), hoverInk, m_progress));
    painter.setOpacity(1);
    paintFocusRing(painter, bounds, 8);
}
