#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

// A rounded card filled with Theme.card (or another fill) behind its children, optionally outlined
// 1 pixel wide.
class Card : public QWidget {
    Q_OBJECT
public:
    explicit Card(
        qreal radius, std::optional<QColor> outline = std::nullopt, QWidget* parent = nullptr);

    void setRadius(qreal radius);
    // Another fill than Theme.card, for a field set into a card.
    void setFill(const QColor& fill);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    QColor m_fill;
    std::optional<QColor> m_outline;
};
