#pragma once

#include <QWidget>

#include "library/session_item.h"

// The item's change requests under "Do zrobienia": each title, struck through once ticked,
// with the "pilne" badge on urgent ones.
class ChangesColumn : public QWidget {
    Q_OBJECT
public:
    explicit ChangesColumn(const SessionItem& item, QWidget* parent = nullptr);
};
