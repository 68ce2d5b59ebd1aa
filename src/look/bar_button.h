#pragma once

#include <optional>

#include "look/titled_button.h"

// The button of the recording bar, of prompts and of the first-run sheet: a symbol, a title and
// an optional shortcut hint on a rounded fill. The prominent form is the coral call to action;
// the other is a neutral card button. Always at its ideal size.
class BarButton : public TitledButton {
    Q_OBJECT
public:
    BarButton(const QString& title, const QString& icon, const std::optional<QString>& shortcut,
        bool prominent, std::function<void()> action, QWidget* parent = nullptr);

    bool isProminent() const { return m_prominent; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    std::optional<QString> m_shortcut;
    bool m_prominent;
};
