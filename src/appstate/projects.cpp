/*
 * Implements AppState's edits to projects and groups. Each edit is checked against the current
 * configuration, then applied through updateConfig on a copy of it. Group ids are kept unique
 * across all projects. Moves and dissolves rewrite parent ids so that no group ends up under
 * itself. Items in affected groups have their placement changed too, and a dissolved group's open
 * page gives way to its parent's page.
 */
#include "appstate/app_state.h"

#include <algorithm>

#include <QUuid>

#include "appstate/config_records.h"
#include "library/localization.h"

namespace {

Project newProject(const AppConfig& config, const QString& name) {
    Project created;
    created.id = config.uniqueProjectId(name);
    created.name = name;
    created.groups = QList<ItemGroup>{};
    // Stored, not inherited: a new project sends nothing to the AI until the user says so.
    created.aiMode = AIMode::off;
    return created;
}

bool hasGroup(const QList<ItemGroup>& groups, const QString& groupId) {
    return std::any_of(groups.cbegin(), groups.cend(),
        [&](const ItemGroup& candidate) { return candidate.id == groupId; });
}

// "g-" and 8 lower-case hexadecimal digits. Group pages are found by id across all projects,
// so the id is kept unique there.
QString newGroupId(const AppConfig& config) {
    const auto taken = [&](const QString& id) {
        return std::any_of(
            config.projects.cbegin(), config.projects.cend(), [&](const Project& owner) {
                return hasGroup(owner.groups.value_or(QList<ItemGroup>{}), id);
            });
    };
    QString id;
    // Eight hex digits of a random UUID are drawn, and drawn again on the rare clash with a taken
    // id.
    do
        id = QStringLiteral("g-")
            + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    while (taken(id));
    return id;
}

// True when `parentId` or one of its ancestors in `groups` has an id in `ids`. A parent that
// no group has is still compared, and a parent cycle read from the file ends the walk.
bool ancestryMeets(
    const QList<ItemGroup>& groups, std::optional<QString> parentId, const QSet<QString>& ids) {
    QSet<QString> seen;
    // Example: groups a and b are each other's parent, and the walk starts at a. It visits a, then
    // b, then meets a again in seen and stops with false.
    while (parentId && !seen.contains(*parentId)) {
        if (ids.contains(*parentId))
            return true;
        seen.insert(*parentId);
        const auto found = std::find_if(groups.cbegin(), groups.cend(),
            [&](const ItemGroup& candidate) { return candidate.id == *parentId; });
        if (found == groups.cend())
            return false;
        parentId = found->parentId;
    }
    return false;
}

} // namespace

void AppState::addProject(QObject* over) {
    const auto id = createProject(QString());
    editing.project = ProjectSheetRequest{.projectId = id, .justAdded = true, .over = over};
    emit editingChanged();
    setNav(Nav::project(id));
}

QString AppState::createProject(const QString& name) {
    const auto trimmed = name.trimmed();
    const auto created
        = newProject(config, trimmed.isEmpty() ? L(QStringLiteral("Nowy temat")) : trimmed);
    updateConfig([&](AppConfig& changed) { changed.projects.append(created); });
    return created.id;
}

void AppState::renameProject(const QString& projectId, const QString& newName) {
    const auto trimmed = newName.trimmed();
    if (trimmed.isEmpty())
        return;
    updateConfig([&](AppConfig& changed) {
        if (auto* found = ConfigRecords::project(changed, projectId))
            found->name = trimmed;
    });
}

std::optional<QString> AppState::addGroup(
    const QString& projectId, const std::optional<QString>& parentId, const QString& name) {
    // This check against the current configuration is what lets the edit below use the owner
    // without testing it.
    if (!project(projectId))
        return std::nullopt;
    const auto id = newGroupId(config);
    updateConfig([&](AppConfig& changed) {
        auto* owner = ConfigRecords::project(changed, projectId);
        auto groups = owner->groups.value_or(QList<ItemGroup>{});
        // The name is stored as given, untrimmed, and the new group has no AI mode of its own.
        groups.append(ItemGroup{id, name, parentId, std::nullopt});
        owner->groups = groups;
    });
    return id;
}

void AppState::renameGroup(const QString& groupId, const QString& newName) {
    const auto trimmed = newName.trimmed();
    const auto match = group(groupId);
    if (trimmed.isEmpty() || !match)
        return;
    updateConfig([&](AppConfig& changed) {
        if (auto* found = ConfigRecords::group(changed, match->project.id, groupId))
            found->name = trimmed;
    });
}

void AppState::dissolveGroup(const QString& groupId) {
    const auto match = group(groupId);
    if (!match)
        return;
    const auto projectId = match->project.id;
    const auto parentId = match->group.parentId;

    const auto loaded = sessions;
    // The loop walks a copy, so it does not depend on what move does to sessions.
    for (const auto& entry : loaded) {
        // Items directly in the group move up to its parent group, or to the project's top when it
        // has no parent.
        if (entry.meta.projectId == projectId && entry.meta.groupId == groupId)
            move(entry, projectId, parentId);
    }

    updateConfig([&](AppConfig& changed) {
        auto* owner = ConfigRecords::project(changed, projectId);
        QList<ItemGroup> kept;
        QSet<QString> children;
        for (auto group : owner->groups.value_or(QList<ItemGroup>{})) {
            if (group.id == groupId)
                continue;
            // Direct children are lifted to the dissolved group's parent and keep their own
            // subtrees.
            if (group.parentId == groupId) {
                group.parentId = parentId;
                children.insert(group.id);
            }
            kept.append(group);
        }
        // A parent cycle read from the file would close on a child here: it goes to the top.
        for (auto& group : kept) {
            // Example: b's parent is c and c's parent is b. Dissolving b sets c's parent to c, so
            // the check finds c in its own ancestry and moves it to the top.
            if (children.contains(group.id) && ancestryMeets(kept, group.parentId, {group.id}))
                group.parentId.reset();
        }
        owner->groups = kept;
    });

    // The dissolved group's page is gone, so the window shows the page its items moved to.
    if (nav == Nav::group(groupId))
        setNav(placePage(projectId, parentId));
}

void AppState::moveGroup(
    const QString& groupId, const QString& toProject, const std::optional<QString>& parent) {
    const auto match = group(groupId);
    const auto destination = project(toProject);
    if (!match || !destination)
        return;
    const auto sourceId = match->project.id;
    const bool within = destination->id == sourceId;
    if (within && parent == match->group.parentId)
        return;

    // Never under a parent the project lacks (the subtree would drop out of its tree), nor
    // under the group itself or anything below it, whichever project the parent is in.
    const auto moving = descendantGroupIds(groupId, sourceId);
    const auto targetGroups = destination->groups.value_or(QList<ItemGroup>{});
    // ancestryMeets compares the parent itself first, so a parent that is one of the moving groups
    // is refused at once. Otherwise, the walk up the target project's groups refuses any ancestor
    // among them.
    if (parent && (!hasGroup(targetGroups, *parent) || ancestryMeets(targetGroups, parent, moving)))
        return;
    // Ids stay unique within a project, or the moved groups could not be told apart.
    if (!within
        && std::any_of(targetGroups.cbegin(), targetGroups.cend(),
            [&](const ItemGroup& candidate) { return moving.contains(candidate.id); }))
        return;

    // Within one project only the top group's parent changes. Its subtree follows through the
    // parent ids, and items keep their project.
    if (within) {
        updateConfig([&](AppConfig& changed) {
            if (auto* found = ConfigRecords::group(changed, sourceId, groupId))
                found->parentId = parent;
        });
        return;
    }

    updateConfig([&](AppConfig& changed) {
        auto* from = ConfigRecords::project(changed, sourceId);
        QList<ItemGroup> staying;
        QList<ItemGroup> moved;
        for (auto group : from->groups.value_or(QList<ItemGroup>{})) {
            if (!moving.contains(group.id)) {
                staying.append(group);
                continue;
            }
            // Only the top group takes the new parent. The groups below keep pointing to their own
            // parents, which move with them.
            if (group.id == groupId)
                group.parentId = parent;
            moved.append(group);
        }
        from->groups = staying;
        auto* to = ConfigRecords::project(changed, destination->id);
        // The moved groups go after the destination's own groups, in their former order, which is
        // also their order among siblings in the tree.
        to->groups = to->groups.value_or(QList<ItemGroup>{}) + moved;
    });

    const auto loaded = sessions;
    for (const auto& entry : loaded) {
        // Items in any moved group follow it to the new project. Their group ids stay, since the
        // groups keep their ids.
        if (entry.meta.projectId == sourceId && entry.meta.groupId
            && moving.contains(*entry.meta.groupId)) {
            updateMeta(entry.folder(), [&](SessionMeta& meta) {
                meta.projectId = destination->id;
                meta.projectName = destination->name;
            });
        }
    }
    reloadSessions();
}

Nav AppState::placePage(const QString& projectId, const std::optional<QString>& groupId) const {
    // A group id is used only when that group belongs to the given project. Otherwise the inbox,
    // project or home page is chosen. For example, dissolving a top-level group passes no group,
    // which gives the project page.
    if (groupId) {
        if (const auto match = group(*groupId); match && match->project.id == projectId)
            return Nav::group(*groupId);
    }
    if (projectId == kInboxId)
        return Nav::inbox();
    if (project(projectId))
        return Nav::project(projectId);
    return Nav::home();
}
