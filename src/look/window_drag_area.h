#pragma once

#include <QWidget>

// An invisible area that moves its window when dragged: used as (or behind) the sidebar and
// the top bar. Presses that a child control takes never reach it.
class WindowDragArea : public QWidget {
    Q_OBJECT
public:
    explicit WindowDragArea(QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
