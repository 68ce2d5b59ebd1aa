#pragma once

#include <optional>

#include "appstate/app_state.h"

// The change of AppState's items a view last followed: each itemsChanged it follows, it learns
// what changed since, so that it can leave alone what the change did not touch.
class ItemsRevision {
public:
    explicit ItemsRevision(const AppState& state)
        : m_state(state)
        , m_seen(state.itemsRevision()) { }

    // What changed since the last call; absent when anything may have changed.
    std::optional<ItemsChange> next() {
        auto change = m_state.itemsChangeSince(m_seen);
        m_seen = m_state.itemsRevision();
        return change;
    }

private:
    const AppState& m_state;
    quint64 m_seen;
};
