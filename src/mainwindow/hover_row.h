#pragma once

#include "mainwindow/hover_button.h"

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

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_content;
};
