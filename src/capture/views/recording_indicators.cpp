/*
 * Draws two small recording indicators. PulsingDot runs a looping 0-to-1 animation while it is
 * shown and maps the phase through a cosine, so its opacity eases between faint and full. The
 * animation stops on hide, so no repaints are requested while the dot is off screen.
 * LevelMeterView stores one level and draws bars of rising height, each lit by comparing the level
 * with that bar's threshold.
 */
#include "capture/views/recording_indicators.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QVariantAnimation>

#include "library/localization.h"
#include "look/theme.h"

namespace {

constexpr int kPulseMs = 800; // one way, faint to full
constexpr qreal kFaint = 0.35;

constexpr qreal kBarWidth = 4;
constexpr qreal kBarGap = 2;
constexpr qreal kMeterHeight = 20;

// Heights grow by 0.9 points per bar: bar 0 is 6 points and bar 7 is 12.3, which fits inside the
// 20-point meter for eight bars.
qreal barHeight(int bar) {
    return 6 + 0.9 * bar;
}

} // namespace

PulsingDot::PulsingDot(QWidget* parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this)) {
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // One loop goes up and back down, easing in and out at both ends.
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(2 * kPulseMs);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

qreal PulsingDot::opacity() const {
    const qreal phase = m_animation->currentValue().toReal();
    // At phase 0 the cosine is 1, giving 0.35. At phase 0.5 it is -1, giving 1. At phase 1 it is
    // back to 0.35. So one 1600 ms loop goes faint, full, faint, slowing at both ends.
    return kFaint + (1 - kFaint) * (1 - std::cos(2 * std::numbers::pi * phase)) / 2;
}

void PulsingDot::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_animation->start();
}

void PulsingDot::hideEvent(QHideEvent* event) {
    m_animation->stop();
    QWidget::hideEvent(event);
}

void PulsingDot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::withOpacity(Theme::coral(), opacity()));
    painter.drawEllipse(QRectF(rect()));
}

LevelMeterView::LevelMeterView(int bars, QWidget* parent)
    : QWidget(parent)
    , m_bars(std::max(bars, 0)) {
    setFixedSize(sizeHint());
    setToolTip(L("Poziom dźwięku z mikrofonu — jeśli się rusza, nagrywa"));
}

void LevelMeterView::setLevel(float level) {
    // An unchanged level returns early and skips the repaint, because the meter is fed on every
    // level signal.
    if (level == m_level)
        return;
    m_level = level;
    update();
}

bool LevelMeterView::isLit(int bar) const {
    // With 8 bars, bar 2 lights above 0.25. Bar 0 lights at any level above 0, and a level of 0
    // lights none.
    return m_level > float(bar) / float(m_bars);
}

bool LevelMeterView::isLoud(int bar) const {
    // This uses integer arithmetic: with 8 bars the limit is 8*3/4 = 6, so only bar 7 is loud;
    // with 12 bars, bars 10 and 11 are.
    return bar > m_bars * 3 / 4;
}

QSize LevelMeterView::sizeHint() const {
    // For 8 bars the size is 8*4 + 7*2 = 46 by 20. With zero bars the width is 0, because the gap
    // count is clamped.
    const qreal width = m_bars * kBarWidth + std::max(m_bars - 1, 0) * kBarGap;
    return {int(std::ceil(width)), int(kMeterHeight)};
}

void LevelMeterView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_bars; ++i) {
        const qreal h = barHeight(i);
        const QColor color = !isLit(i) ? Theme::withOpacity(Theme::inkSoft(), 0.2)
            : isLoud(i)                ? Theme::systemOrange()
                                       : Theme::systemGreen();
        painter.setBrush(color);
        painter.drawRoundedRect(
            QRectF(i * (kBarWidth + kBarGap), height() - h, kBarWidth, h), 1.5, 1.5);
    }
}
