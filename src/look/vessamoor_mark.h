#pragma once

#include <QIcon>
#include <QImage>
#include <QList>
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

    // The application icon: the mark on a rounded tile of the page colour, `side` pixels square.
    static QImage appIcon(int side);
    // The sizes desktops draw application icons at: menus, panels, launchers, task switchers.
    static const QList<int>& appIconSizes();
    // The icon in every one of those sizes, for the windows.
    static QIcon appIcon();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_size;
};
