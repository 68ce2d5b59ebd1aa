#pragma once

#include <functional>

#include <QAbstractButton>

class QPainter;

// A plain button that tracks the pointer itself (the design's hover flag) and runs the
// caller's action on click. The shared controls draw their own look on top of it.
class HoverButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HoverButton(std::function<void()> action = {}, QWidget* parent = nullptr);

    // The pointer is over the enabled button.
    bool isHovering() const { return m_hovering && isEnabled(); }

protected:
    // Opacity of the label: dimmed while pressed, faint while disabled.
    qreal labelOpacity() const;
    virtual void hoverChanged();
    // A thin coral outline while the button has focus that the keyboard moved to it.
    void paintFocusRing(QPainter& painter, const QRectF& rect, qreal radius) const;
    // How far a button filled in the ring's own colour draws its fill in from its edge: a gap
    // while the focus ring shows, so the ring stands apart; else nothing.
    qreal focusGap() const;

    bool event(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setHovering(bool hovering);
    bool showsFocusRing() const;

    bool m_hovering = false;
    // Focus came with Tab or Backtab; a window's first focus or a click shows no ring.
    bool m_keyboardFocus = false;
};
