/*
 * Keeps the last change to AppState's items under a revision counter, and decides which pages a
 * change reaches. Only a follower exactly one revision behind gets the change.
 */
#include "appstate/app_state.h"

#include <algorithm>

std::optional<ItemsChange> AppState::itemsChangeSince(quint64 revision) const {
    // A view that saw revision 7 gets the change only at revision 8. At 9, two announcements have
    // passed and only the last is kept, so it gets nothing and must assume anything changed.
    if (revision + 1 != m_itemsRevision)
        return std::nullopt;
    return m_itemsChange;
}

bool AppState::reaches(const ItemsChange& change, const Nav& page) const {
    switch (page.kind) {
    case Nav::Kind::item:
        return change.ids.contains(page.id);
    case Nav::Kind::trash:
        return !change.ids.isEmpty();
    default:
        return std::ranges::any_of(change.places, [inScope = placeTest(page)](const Place& place) {
            return inScope(place.projectId, place.groupId);
        });
    }
}

bool AppState::holds(const Nav& page, const SessionItem& item) const {
    switch (page.kind) {
    case Nav::Kind::item:
        return item.id == page.id;
    case Nav::Kind::trash:
        return false;
    default:
        return placeTest(page)(item.meta.projectId, item.meta.groupId);
    }
}

void AppState::announceItems(std::optional<ItemsChange> change) {
    m_itemsChange = std::move(change);
    ++m_itemsRevision;
    emit itemsChanged();
}
