#pragma once

#include <QProxyStyle>

// The application's style: Fusion in the dark palette, with menu entries marked destructive
// (DestructiveAction) drawn in the destructive colour.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
};
