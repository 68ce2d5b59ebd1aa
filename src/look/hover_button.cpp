/*
 * Tracks hover and keyboard focus for the drawn buttons. Enter, leave and window-unblock events
 * feed setHovering, which calls the overridable hoverChanged only when the flag flips.
 * focusInEvent records whether Tab brought the focus, and that decides the focus ring and
 * focusGap.
 */
#include "look/hover_button.h"

#include <QCursor>
#include <QFocusEvent>

#include "look/focus_ring.h"

HoverButton::HoverButton(std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
    // Tab focus only: a click does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
}

qreal HoverButton::labelOpacity() const {
    if (!isEnabled())
        return 0.4;
    return isDown() ? 0.7 : 1.0;
}

void HoverButton::hoverChanged() {
    update();
}

bool HoverButton::showsFocusRing() const {
    return hasFocus() && m_keyboardFocus;
}

qreal HoverButton::focusGap() const {
    return showsFocusRing() ? 3 : 0;
}

void HoverButton::paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const {
    if (showsFocusRing())
        FocusRing::paint(painter, rect, radius);
}

bool HoverButton::event(QEvent* event) {
    // A sheet that closed with the pointer elsewhere left no leave event behind: the pointer is
    // asked where it is.
    if (event->type() == QEvent::WindowUnblocked)
        setHovering(isVisible() && rect().contains(mapFromGlobal(QCursor::pos())));
    return QAbstractButton::event(event);
}

void HoverButton::focusInEvent(QFocusEvent* event) {
    // Coming back to the window keeps the focus as it was shown.
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_keyboardFocus
            = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HoverButton::enterEvent(QEnterEvent* event) {
    QAbstractButton::enterEvent(event);
    setHovering(true);
}

void HoverButton::leaveEvent(QEvent* event) {
    QAbstractButton::leaveEvent(event);
    setHovering(false);
}

void HoverButton::setHovering(bool hovering) {
    // An unchanged flag returns early, so a subclass that animates in hoverChanged does not
    // restart its animation.
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    hoverChanged();
}
