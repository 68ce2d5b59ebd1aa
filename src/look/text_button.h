#pragma once

#include <functional>

#include <QColor>
#include <QFont>

#include "look/hover_button.h"

// A plain text button: the title in the given font and colour, underlined under the pointer.
class TextButton : public HoverButton {
    Q_OBJECT
public:
    TextButton(const QString& title, const QFont& font, const QColor& color,
        std::function<void()> action, QWidget* parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // How far the title's baseline lies above the bottom edge.
    int baselineFromBottom() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_title;
    QFont m_font;
    QColor m_color;
};
