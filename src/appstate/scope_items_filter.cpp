/*
 * Narrows an ItemListModel to the items in a page's scope by keeping a set of their ids, collected
 * from AppState's scope walk and capped at `limit`. The set is rebuilt on config changes, and on
 * item changes unless they only edit items in place. Rows are refiltered only when the set
 * differs.
 */
#include "appstate/scope_items_filter.h"

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"

ScopeItemsFilter::ScopeItemsFilter(
    AppState& state, const Nav& scope, qsizetype limit, ItemListModel* source, QObject* parent)
    : QSortFilterProxyModel(parent)
    , m_state(state)
    , m_items(source)
    , m_followed(state)
    , m_scope(scope)
    , m_limit(limit) {
    refresh();
    setSourceModel(source);
    // The source model connected first, so its rows are current when the set is rebuilt.
    connect(&state, &AppState::itemsChanged, this, &ScopeItemsFilter::followItems);
    connect(&state, &AppState::configChanged, this, &ScopeItemsFilter::refresh);
}

bool ScopeItemsFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return m_ids.contains(m_items->itemAt(sourceRow).id);
}

void ScopeItemsFilter::followItems() {
    // A change that moved nothing keeps the set; no change at hand, or a change with moved items,
    // rebuilds it.
    if (const auto change = m_followed.next(); change && !change->moved)
        return;
    refresh();
}

void ScopeItemsFilter::refresh() {
    QSet<QString> ids;
    m_state.visitScope(m_scope, [&](const SessionItem& item) {
        // Returning false once `limit` ids are held takes no more; with a limit of 5, at most 5
        // ids.
        if (ids.size() >= m_limit)
            return false;
        ids.insert(item.id);
        return true;
    });
    // An equal set leaves the rows alone, so views are not refiltered for nothing.
    if (ids == m_ids)
        return;
    m_ids = ids;
    invalidateRowsFilter();
}
