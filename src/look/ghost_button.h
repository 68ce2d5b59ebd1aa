#pragma once

#include "look/hover_button.h"

// A quiet text button with a symbol before its title; the prominent form is the coral call to
// action. Always at its ideal size: the title is never truncated or wrapped.
class GhostButton : public HoverButton {
    Q_OBJECT
public:
    GhostButton(const QString& title, const QString& icon, bool prominent,
        std::function<void()> action, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    bool isProminent() const { return m_prominent; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_title;
    QString m_icon;
    bool m_prominent;
};
