#pragma once

#include <functional>

#include "look/titled_button.h"

// A borderless text button in the destructive colour, as forms show "sign out".
class DestructiveTextButton : public TitledButton {
    Q_OBJECT
public:
    DestructiveTextButton(const QString& title, std::function<void()> action);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
