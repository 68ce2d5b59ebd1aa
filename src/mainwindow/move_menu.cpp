#include "mainwindow/move_menu.h"

#include <functional>
#include <optional>

#include <QMenu>

#include "appstate/app_state.h"
#include "look/plain_text.h"

namespace MoveMenu {
namespace {

// One entry per topic and per group that `include` keeps; `choose` gets the chosen place.
void addPlaces(QMenu& menu, const AppState& state,
    const std::function<bool(const QString& projectId, const QString& groupId)>& include,
    const std::function<bool(const Place&)>& isCurrent,
    const std::function<void(const Place&)>& choose) {
    for (const auto& project : state.config.projects) {
        const auto add = [&](const QString& text, const Place& place) {
            auto* action = menu.addAction(plainMenuText(text), [choose, place] { choose(place); });
            action->setEnabled(!isCurrent(place));
        };
        add(project.name, Place{project.id, std::nullopt});
        for (const auto& group : project.groups.value_or(QList<ItemGroup>{})) {
            if (include(project.id, group.id))
                add(QStringLiteral("    ") + state.pathName(project.id, group.id),
                    Place{project.id, group.id});
        }
    }
}

} // namespace

void addItemTargets(QMenu& menu, AppState& state, const QString& itemId) {
    addPlaces(
        menu, state, [](const QString&, const QString&) { return true; },
        [](const Place&) { return false; },
        [&state, itemId](const Place& place) {
            if (const auto item = state.item(itemId))
                state.assign(*item, place.projectId, place.groupId);
        });
}

void addGroupTargets(QMenu& menu, AppState& state, const QString& groupId) {
    const auto match = state.group(groupId);
    if (!match)
        return;
    const auto below = state.descendantGroupIds(groupId, match->project.id);
    const Place current{match->project.id, match->group.parentId};
    addPlaces(
        menu, state,
        [&](const QString& projectId, const QString& candidate) {
            return projectId != match->project.id || !below.contains(candidate);
        },
        [current](const Place& place) { return place == current; },
        [&state, groupId](
            const Place& place) { state.moveGroup(groupId, place.projectId, place.groupId); });
}

} // namespace MoveMenu
