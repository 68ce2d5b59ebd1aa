#pragma once

#include "mainwindow/page_scroll.h"

class AppState;
class AskOrSearch;
class ItemListView;
class TodoList;
class TriageList;

// The start page: a greeting, the Ask bar over all topics, the global hot keys, the material to
// file, the open to-dos and the most recent items outside the inbox. Material dropped on it goes
// where the navigation points (the inbox for Home; nowhere while it stands in for an item that
// is gone).
class HomePage : public PageScroll {
    Q_OBJECT
public:
    explicit HomePage(AppState& state, QWidget* parent = nullptr);

    static constexpr qsizetype recentCount = 15;

    ItemListView* recentList() const { return m_recent; }
    AskOrSearch* askField() const { return m_ask; }
    TriageList* triageList() const { return m_triage; }
    TodoList* todoList() const { return m_todos; }

private:
    AskOrSearch* m_ask;
    TriageList* m_triage;
    TodoList* m_todos;
    ItemListView* m_recent;
};
