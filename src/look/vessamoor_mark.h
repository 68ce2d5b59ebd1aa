#pragma once

#include <QWidget>

class QPainter;

// The small target mark: a coral ring with a centre dot, `size` pixels square.
class VessamoorMark : public QWidget {
    Q_OBJECT
public:
    explicit VessamoorMark(qreal size, QWidget* parent = nullptr);

    static qreal ringWidth(qreal size);
    static qreal dotDiameter(qreal size);
    // Draws the mark of the given size centred on `center`.
    static void paint(QPainter& painter, const QPointF& center, qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};
