#include "mainwindow/move_menu.h"

#include <functional>
#include <optional>

#include <QFontMetricsF>
#include <QMenu>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/one_line.h"
#include "look/plain_text.h"

namespace MoveMenu {
namespace {

// As wide as the assignment picker's list: a menu is as wide as its longest entry, so one long
// name would otherwise spread it over the screen.
constexpr qreal kWidestName = 400;

// One entry per topic and per group that `include` keeps; `choose` gets the chosen place.
void addPlaces(QMenu& menu, const AppState& state, const QString& topLevelSuffix,
    const std::function<bool(const QString& projectId, const QString& groupId)>& include,
    const std::function<bool(const Place&)>& isOpen,
    const std::function<void(const Place&)>& choose) {
    const QFontMetricsF metrics(menu.font());
    const auto add = [&](const QString& text, const Place& place) {
        auto* action = menu.addAction(plainMenuText(text), [choose, place] { choose(place); });
        action->setEnabled(isOpen(place));
    };
    const auto topicRoom = kWidestName - metrics.horizontalAdvance(topLevelSuffix);
    for (const auto& project : state.config.projects) {
        add(OneLine::elided(project.name, metrics, topicRoom) + topLevelSuffix,
            Place{project.id, std::nullopt});
        for (const auto& group : project.groups.value_or(QList<ItemGroup>{})) {
            // A path keeps both ends: its topic and the group's own name.
            if (include(project.id, group.id))
                add(QStringLiteral("    ")
                        + OneLine::elided(state.pathName(project.id, group.id), metrics,
                            kWidestName, Qt::ElideMiddle),
                    Place{project.id, group.id});
        }
    }
}

} // namespace

void addItemTargets(QMenu& menu, AppState& state, const ItemFolder& item) {
    addPlaces(
        menu, state, QString(), [](const QString&, const QString&) { return true; },
        [](const Place&) { return true; },
        [&state, folder = item](const Place& place) {
            if (const auto item = state.item(folder))
                state.assign(*item, place.projectId, place.groupId);
        });
}

void addGroupTargets(QMenu& menu, AppState& state, const QString& groupId) {
    const auto match = state.group(groupId);
    // A group that is gone (deleted meanwhile) still shows where it could have gone.
    const auto below
        = match ? state.descendantGroupIds(groupId, match->project.id) : QSet<QString>{};
    const auto isOpen = [&](const Place& place) {
        if (!match)
            return false;
        if (place.projectId != match->project.id)
            return true;
        if (place.groupId == match->group.parentId)
            return false; // where it is now
        return !place.groupId || !below.contains(*place.groupId);
    };
    addPlaces(
        menu, state, L(QStringLiteral(" (najwyższy poziom)")),
        [&](const QString&, const QString& candidate) { return candidate != groupId; }, isOpen,
        [&state, groupId](
            const Place& place) { state.moveGroup(groupId, place.projectId, place.groupId); });
}

} // namespace MoveMenu
