#pragma once

#include "mainwindow/page_scroll.h"

class AppState;
class ItemListView;

// The start page: a greeting, the global hot keys, and the most recent items outside the
// inbox. Material dropped on it goes where the navigation points (the inbox for Home; nowhere
// while it stands in for an item that is gone).
class HomePage : public PageScroll {
    Q_OBJECT
public:
    explicit HomePage(AppState& state, QWidget* parent = nullptr);

    static constexpr qsizetype recentCount = 15;

    ItemListView* recentList() const { return m_recent; }

private:
    ItemListView* m_recent;
};
