#pragma once

#include <functional>

#include "look/hover_button.h"

// A borderless text button in the accent colour, underlined under the pointer: a link that
// opens a page or changes a selection.
class LinkButton : public HoverButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_title;
};
