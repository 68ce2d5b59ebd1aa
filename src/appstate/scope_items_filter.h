#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

#include "appstate/items_revision.h"
#include "appstate/nav.h"

class ItemListModel;

// The rows of an ItemListModel that belong to a page's scope (AppState::scopeItems), at most
// `limit` of them, in the model's order. Follows the library as items and places change.
class ScopeItemsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ScopeItemsFilter(AppState& state, const Nav& scope, qsizetype limit, ItemListModel* source,
        QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void refresh();
    // After itemsChanged: items that stay where they are leave the scope as it is.
    void followItems();

    AppState& m_state;
    ItemListModel* m_items;
    ItemsRevision m_followed;
    Nav m_scope;
    qsizetype m_limit;
    QSet<QString> m_ids;
};
