#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

class QPainter;

// The AI symbol: plain sparkles when AI analysis is on, struck through when it is off.
// Without a colour of its own it takes the surrounding text colour (WindowText).
class AIIcon : public QWidget {
    Q_OBJECT
public:
    AIIcon(bool on, qreal size, std::optional<QColor> onColor = std::nullopt,
        std::optional<QColor> offColor = std::nullopt, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return m_on; }

    // Draws the icon centred in `rect`, in the given colour.
    static void paint(
        QPainter& painter, const QRectF& rect, bool on, qreal size, const QColor& color);
    // The struck-through symbol as an alpha mask (black), drawn once per size and cached.
    static QImage offImage(qreal size);
    // The gap cut through the symbol and the slash inside it.
    static qreal cutWidth(qreal size);
    static qreal slashWidth(qreal size);
    // The side of the off image's canvas.
    static int offSide(qreal size);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateLook();

    bool m_on;
    qreal m_size;
    std::optional<QColor> m_onColor;
    std::optional<QColor> m_offColor;
};
