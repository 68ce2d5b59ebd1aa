#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "appstate/app_state.h"

class LazyRows;
class QLabel;

// The open change requests of a scope's items: one row per request with its tick box, title,
// an urgency mark and the item it came from. A tick records the request as done in its item;
// the row goes once that is saved, so a row never shows a tick that was not kept. Rows are
// widgets only near the visible part of the page, however many requests are open.
class TodoList : public QWidget {
    Q_OBJECT
public:
    TodoList(AppState& state, const Nav& scope, bool showProject, QWidget* parent = nullptr);

    int count() const { return int(m_entries.size()); }
    QLabel* emptyLine() const { return m_empty; }
    // The request rows made now, in order.
    QList<QWidget*> rows() const;
    LazyRows* rowColumn() const { return m_rows; }

    // Whether a request of that priority is urgent: the priority begins with "wys".
    static bool isUrgent(const std::optional<QString>& priority);

signals:
    // The number of open requests changed.
    void countChanged(int count);

private:
    // What a row needs of an open request; the rest is looked up when the row is made, so a
    // reload does not copy every item with open requests.
    struct Entry {
        QString itemId;
        QString crId;
        QString title;
        std::optional<QString> priority;
    };

    void follow();
    QWidget* makeRow(const Entry& entry);

    AppState& m_state;
    Nav m_scope;
    bool m_showProject;
    bool m_followed = false;
    QList<Entry> m_entries; // as the rows show them
    QLabel* m_empty;
    LazyRows* m_rows;
};
