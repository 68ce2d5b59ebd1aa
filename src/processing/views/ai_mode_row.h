#pragma once

#include "look/hover_row.h"

// One choice in the AI-mode popover: its content on a rounded fill that shows while the row
// is selected or under the pointer; the whole rounded area takes the click.
class AIModeRow : public HoverRow {
    Q_OBJECT
public:
    AIModeRow(
        bool selected, std::function<void()> action, QWidget* content, QWidget* parent = nullptr);

    bool isSelected() const { return m_selected; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_selected;
};
