#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include "library/session_item.h"

class AppState;
class QVBoxLayout;

// The inbox items, each with its row and, under it, a compact card that files it: the AI's
// suggested place and "Przypisz". An entry goes when its item leaves the inbox; the others
// stay as they are.
class TriageList : public QWidget {
    Q_OBJECT
public:
    explicit TriageList(AppState& state, QWidget* parent = nullptr);

    int count() const { return int(m_entries.size()); }
    // The entry of an item, or null.
    QWidget* entry(const QString& itemId) const { return m_entries.value(itemId); }
    QStringList itemIds() const;

signals:
    void countChanged(int count);

private:
    void follow();
    QWidget* makeEntry(const SessionItem& item);

    AppState& m_state;
    QVBoxLayout* m_layout;
    QHash<QString, QWidget*> m_entries; // item id → entry
    QHash<QString, SessionItem> m_items; // item id → the item its entry shows
};
