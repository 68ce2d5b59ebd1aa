#pragma once

#include <QWidget>

// The design service's mark drawn from shapes, `height` tall and two thirds as wide.
class FigmaLogo : public QWidget {
    Q_OBJECT
public:
    explicit FigmaLogo(int height, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_height;
};
