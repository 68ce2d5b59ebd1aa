#pragma once

#include <QColor>
#include <QWidget>

class QPainter;
class QVariantAnimation;

// A small indeterminate progress spinner: a turning arc in one colour. It turns only while
// shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(const QColor& color, int size = 16, QWidget* parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }

    // Draws the spinner filling `rect`, its arc turned to `angle` degrees (for painted rows).
    static void paint(QPainter& painter, const QRectF& rect, const QColor& color, qreal angle);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
    int m_size;
    qreal m_angle = 0;
    QVariantAnimation* m_animation;
};
