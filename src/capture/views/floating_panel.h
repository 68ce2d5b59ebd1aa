#pragma once

#include <QWidget>

// A small window floating above the others, without frame or title, that never takes the
// focus: showing it or clicking in it leaves the application in front where it is. It hosts
// one view on a clear background; the view draws its own shape.
class FloatingPanel : public QWidget {
    Q_OBJECT
public:
    explicit FloatingPanel(QWidget* content);

    QWidget* content() const { return m_content; }

    // Near the top of the primary screen's free area, 12 points down: centred, or 16 points
    // from the right edge. Without a screen the panel stays where it is.
    void placeTopCentre();
    void placeTopRight();

private:
    QWidget* m_content;
};
