#include "appstate/scope_items_filter.h"

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"

ScopeItemsFilter::ScopeItemsFilter(
    AppState& state, const Nav& scope, qsizetype limit, QAbstractItemModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_state(state)
    , m_scope(scope)
    , m_limit(limit) {
    refresh();
    setSourceModel(source);
    // The source model connected first, so its rows are current when the set is rebuilt.
    connect(&state, &AppState::itemsChanged, this, &ScopeItemsFilter::refresh);
    connect(&state, &AppState::configChanged, this, &ScopeItemsFilter::refresh);
}

bool ScopeItemsFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto index = sourceModel()->index(sourceRow, 0, sourceParent);
    return m_ids.contains(index.data(ItemListModel::IdRole).toString());
}

void ScopeItemsFilter::refresh() {
    const auto items = m_state.scopeItems(m_scope);
    QSet<QString> ids;
    for (const auto& item : items.first(std::min(m_limit, items.size())))
        ids.insert(item.id);
    if (ids == m_ids)
        return;
    m_ids = ids;
    invalidateRowsFilter();
}
