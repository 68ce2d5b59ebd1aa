#include "appstate/app_state.h"

#include <algorithm>

std::optional<ItemsChange> AppState::itemsChangeSince(quint64 revision) const {
    if (revision + 1 != m_itemsRevision)
        return std::nullopt;
    return m_itemsChange;
}

namespace {

// Whether a page other than an item's or the trash lists the items of `place`.
bool placeInScope(const AppState& state, const Nav& page, const Place& place) {
    switch (page.kind) {
    case Nav::Kind::project:
        return place.projectId == page.id;
    case Nav::Kind::group: {
        const auto match = state.group(page.id);
        return match && place.projectId == match->project.id && place.groupId
            && state.descendantGroupIds(page.id, match->project.id).contains(*place.groupId);
    }
    case Nav::Kind::inbox:
        return place.projectId == kInboxId;
    case Nav::Kind::home:
        return place.projectId != kInboxId;
    default:
        return false;
    }
}

} // namespace

bool AppState::reaches(const ItemsChange& change, const Nav& page) const {
    switch (page.kind) {
    case Nav::Kind::item:
        return change.ids.contains(page.id);
    case Nav::Kind::trash:
        return !change.ids.isEmpty();
    default:
        return std::ranges::any_of(
            change.places, [&](const Place& place) { return placeInScope(*this, page, place); });
    }
}

bool AppState::holds(const Nav& page, const SessionItem& item) const {
    switch (page.kind) {
    case Nav::Kind::item:
        return item.id == page.id;
    case Nav::Kind::trash:
        return false;
    default:
        return placeInScope(*this, page, Place{item.meta.projectId, item.meta.groupId});
    }
}

void AppState::announceItems(std::optional<ItemsChange> change) {
    m_itemsChange = std::move(change);
    ++m_itemsRevision;
    emit itemsChanged();
}
