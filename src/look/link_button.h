#pragma once

#include <functional>

#include "look/titled_button.h"

// A borderless text button in the accent colour, underlined under the pointer: a link that
// opens a page or changes a selection.
class LinkButton : public TitledButton {
    Q_OBJECT
public:
    LinkButton(const QString& title, std::function<void()> action, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont() const;
};
