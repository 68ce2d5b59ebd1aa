#pragma once

#include <functional>

#include "look/hover_button.h"

class QPainter;

// The shared part of the text buttons: a title that is also the accessible name, and a size
// fixed at the ideal one, so the title is never truncated or wrapped. Subclasses draw it.
class TitledButton : public HoverButton {
    Q_OBJECT
public:
    QString title() const { return m_title; }
    void setTitle(const QString& title);

    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    TitledButton(const QString& title, std::function<void()> action, QWidget* parent);

    // Draws `text` as one line starting at `x`, centred in the button's height; returns its
    // width.
    qreal drawLine(QPainter& painter, qreal x, const QString& text, const QFont& font,
        const QColor& color) const;

private:
    QString m_title;
};
