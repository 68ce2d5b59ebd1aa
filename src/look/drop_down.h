#pragma once

#include <QComboBox>

// A drop-down list of choices, in the text type. A key pressed while its list is open is the
// list's: the toolkit's list closes on Escape or Return without taking the key, and a shortcut
// of the window on the same key went off as well (Escape closed the whole window, Return pressed
// a sheet's main button).
class DropDown : public QComboBox {
public:
    explicit DropDown(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
