#pragma once

#include <QWidget>

class QVariantAnimation;

// The strip between the sidebar and the page: a 1-pixel line inside a 9-pixel hit area that
// lies over both neighbours. Dragging it resizes the sidebar within the limits, a click asks
// to collapse it; under the pointer (or while dragging) the line lights up in coral.
class SidebarDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr double minWidth = 200;
    static constexpr double maxWidth = 480;
    static constexpr int hitWidth = 9;

    explicit SidebarDivider(QWidget* parent = nullptr);

    // The width the sidebar has now; a drag starts from it.
    void setSidebarWidth(double width) { m_width = width; }
    // The width a drag asks for: its start plus the whole translation, within the limits.
    static double clampedWidth(double start, double translation);

    bool isDragging() const { return m_dragging; }
    // The highlight from 0 (off) to 1 (on).
    qreal highlight() const { return m_highlight; }

signals:
    void widthDragged(double width);
    void collapseRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setHover(bool hover);

    double m_width = 0;
    double m_start = 0; // the width when the current drag began
    QPointF m_pressPos; // global
    bool m_pressed = false;
    bool m_dragging = false;
    bool m_hover = false;
    qreal m_highlight = 0;
    QVariantAnimation* m_fade;
};
