#pragma once

#include <QHash>
#include <QStringList>
#include <QWidget>

#include "appstate/items_revision.h"
#include "library/session_item.h"

class AppState;
class LazyRows;

// The inbox items, each with its row and, under it, a compact card that files it: the AI's
// suggested place and "Przypisz". An entry goes when its item leaves the inbox; the others
// stay as they are. Entries are widgets only near the visible part of the page; one whose card
// holds the user's choice is kept while its item is in the inbox.
class TriageList : public QWidget {
    Q_OBJECT
public:
    explicit TriageList(AppState& state, QWidget* parent = nullptr);

    int count() const { return int(m_ids.size()); }
    // The entry of an item, or null while it is not made.
    QWidget* entry(const QString& itemId) const;
    // Every item listed, in order, made or not.
    QStringList itemIds() const;
    LazyRows* rowColumn() const { return m_rows; }

signals:
    void countChanged(int count);

private:
    void follow();
    // After itemsChanged: follows unless the change left the inbox alone.
    void followItems();
    QWidget* makeEntry(int index);

    AppState& m_state;
    ItemsRevision m_followed;
    LazyRows* m_rows;
    // The inbox's item ids in order: an entry reads its item only when it is made, as the
    // inbox can hold thousands of items.
    QStringList m_ids;
    QHash<QString, int> m_versions; // item id → how often its entry was drawn again
};
