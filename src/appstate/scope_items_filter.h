#pragma once

#include <QSet>
#include <QSortFilterProxyModel>

#include "appstate/nav.h"

class AppState;

// The rows of an ItemListModel that belong to a page's scope (AppState::scopeItems), at most
// `limit` of them, in the model's order. Follows the library as items and places change.
class ScopeItemsFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    ScopeItemsFilter(AppState& state, const Nav& scope, qsizetype limit, QAbstractItemModel* source,
        QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void refresh();

    AppState& m_state;
    Nav m_scope;
    qsizetype m_limit;
    QSet<QString> m_ids;
};
