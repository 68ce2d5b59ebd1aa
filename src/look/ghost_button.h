#pragma once

#include "look/titled_button.h"

// A quiet text button with a symbol before its title; the prominent form is the coral call to
// action. Always at its ideal size: the title is never truncated or wrapped.
class GhostButton : public TitledButton {
    Q_OBJECT
public:
    GhostButton(const QString& title, const QString& icon, bool prominent,
        std::function<void()> action, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;

    QString m_icon;
    bool m_prominent;
};
