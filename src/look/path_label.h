#pragma once

#include <QColor>
#include <QWidget>

// A path on one line, shortened in the middle when it does not fit (the start and the file
// name stay readable); the whole path shows as a tooltip.
class PathLabel : public QWidget {
    Q_OBJECT
public:
    explicit PathLabel(QWidget* parent = nullptr);

    void setText(const QString& text, const QColor& color);
    const QString& text() const { return m_text; }
    const QColor& color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};
