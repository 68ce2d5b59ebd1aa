#pragma once

#include <QProxyStyle>

// The application's style: Fusion in the dark palette, with menu entries marked destructive
// (DestructiveAction) drawn in the destructive colour, and menus taller than the screen
// scrolling instead of spreading into columns.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
        const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
        const QWidget* widget = nullptr, QStyleHintReturn* returnData = nullptr) const override;
};
