#pragma once

#include <QMargins>

#include "look/hover_button.h"

// A clickable list row: the content, padded, across the full width, on a rounded fill that
// shows while the pointer is over it. A click anywhere runs the action (when there is one);
// controls inside the content keep their own clicks.
class HoverRow : public HoverButton {
    Q_OBJECT
public:
    explicit HoverRow(
        QWidget* content, std::function<void()> action = {}, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    // For rows of other paddings that paint their own fill.
    HoverRow(
        QWidget* content, std::function<void()> action, const QMargins& padding, QWidget* parent);

    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};
