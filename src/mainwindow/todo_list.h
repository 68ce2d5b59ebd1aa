#pragma once

#include <QList>
#include <QStringList>
#include <QWidget>

#include "appstate/app_state.h"
#include "appstate/items_revision.h"
#include "look/lazy_rows.h"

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
    // reload does not copy every open request of the library.
    struct Entry {
        QString itemId;
        QString crId;
        qsizetype row; // of the item in AppState's sessions, whose order entries keep
    };

    void follow();
    // After itemsChanged: only the entries of the items that changed where they stand.
    void followItems();
    void followInPlace(const ItemsChange& change);
    // What every row shows besides its request and item: the interface language (items
    // without a title are named in it) and, when the list names them, the projects' names.
    size_t rowSeed() const;
    // Shows m_entries with their keys, telling the count when it is not `countBefore`.
    void showEntries(qsizetype countBefore);
    QWidget* makeRow(const Entry& entry);

    AppState& m_state;
    Nav m_scope;
    bool m_showProject;
    bool m_followed = false;
    ItemsRevision m_itemsFollowed;
    QList<Entry> m_entries; // as the rows show them
    QList<LazyRows::Key> m_keys; // of m_entries
    QLabel* m_empty;
    LazyRows* m_rows;
};
