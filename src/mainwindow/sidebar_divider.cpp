/*
 * Draws the divider's line and a coral highlight, and turns presses on it into either a resize
 * drag or a collapse click. A press records the global pointer position. Moves past a 2-pixel
 * threshold start a drag from the width last given by `setSidebarWidth` and emit clamped widths. A
 * release without a drag emits `collapseRequested`. Entering and leaving fade `m_highlight`
 * through one shared animation.
 */
#include "mainwindow/sidebar_divider.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>

#include "library/localization.h"
#include "look/theme.h"

namespace {
// A press that moves less than this is a click.
constexpr qreal kDragDistance = 2;
} // namespace

SidebarDivider::SidebarDivider(QWidget* parent)
    : QWidget(parent)
    , m_fade(new QVariantAnimation(this)) {
    setFixedWidth(hitWidth);
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_Hover);
    setToolTip(L(QStringLiteral("Zamknij: kliknij lub Ctrl+\\ · Zmień szerokość: przeciągnij")));
    m_fade->setDuration(120);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    // Each animation step writes the highlight and repaints, so `paintEvent` only reads
    // `m_highlight`.
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_highlight = value.toReal();
        update();
    });
}

// With a start of 300, a translation of 250 gives 550, clamped to 480, and a translation of -150
// gives 150, raised to 200.
double SidebarDivider::clampedWidth(double start, double translation) {
    return std::min(std::max(start + translation, minWidth), maxWidth);
}

void SidebarDivider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const qreal middle = width() / 2.0;
    painter.fillRect(QRectF(middle - 0.5, 0, 1, height()), Theme::line());
    // Dragging keeps the light on at once; only the pointer's coming and going fades.
    const qreal light = m_dragging ? 1.0 : m_highlight;
    if (light > 0)
        painter.fillRect(
            QRectF(middle - 1, 0, 2, height()), Theme::withOpacity(Theme::coral(), 0.7 * light));
}

void SidebarDivider::enterEvent(QEnterEvent*) {
    setHover(true);
}

void SidebarDivider::leaveEvent(QEvent*) {
    setHover(false);
}

// Repeated enters or leaves are ignored. A reversal mid-fade restarts from the current highlight,
// so the light never jumps.
void SidebarDivider::setHover(bool hover) {
    if (m_hover == hover)
        return;
    m_hover = hover;
    m_fade->stop();
    m_fade->setStartValue(m_highlight);
    m_fade->setEndValue(hover ? 1.0 : 0.0);
    m_fade->start();
}

void SidebarDivider::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPos = event->globalPosition();
}

void SidebarDivider::mouseMoveEvent(QMouseEvent* event) {
    if (!m_pressed)
        return;
    const auto translation = event->globalPosition() - m_pressPos;
    // The width captured here is the start for the whole drag. The translation is still measured
    // from the press, so the first 2 pixels count toward the new width.
    if (!m_dragging) {
        if (std::hypot(translation.x(), translation.y()) < kDragDistance)
            return;
        m_dragging = true;
        m_start = m_width;
        update();
    }
    m_width = clampedWidth(m_start, translation.x());
    emit widthDragged(m_width);
}

void SidebarDivider::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    // A release that ends a drag only repaints to drop the drag's full light. Only a release
    // without a drag asks to collapse.
    if (std::exchange(m_dragging, false)) {
        update();
        return;
    }
    emit collapseRequested();
}
