/*
 * Answers questions about projects, groups and items from the configuration and AppState's item
 * list, without changing either. Items are found through m_sessionRows, a cache of positions that
 * is checked against the list before use. Places are tested with PlaceTest functions built from a
 * navigation page; visitScope, visitTodos, the counts and the breadcrumbs all reuse them. Groups
 * form trees through parent ids, so walks up a tree are bounded or stop on a repeat, and walks
 * down keep track of the ids they have visited.
 */
#include "appstate/app_state.h"

#include <algorithm>

#include "library/localization.h"

namespace {

// Groups are walked at most this deep so that a hand-edited parent cycle cannot loop.
constexpr int kMaxGroupPath = 20;

QList<ItemGroup> groupsOf(const std::optional<Project>& project) {
    // A project that is missing, or that has no groups, gives an empty list.
    return project ? project->groups.value_or(QList<ItemGroup>{}) : QList<ItemGroup>{};
}

} // namespace

const Project* AppState::findProject(const QString& projectId) const {
    const auto found = std::find_if(config.projects.cbegin(), config.projects.cend(),
        [&](const Project& candidate) { return candidate.id == projectId; });
    // The pointer refers into config.projects, so it is good only while that list is unchanged.
    return found == config.projects.cend() ? nullptr : &*found;
}

std::optional<Project> AppState::project(const QString& projectId) const {
    const auto* found = findProject(projectId);
    // Returns a copy of the project, unlike findProject.
    return found ? std::optional(*found) : std::nullopt;
}

QString AppState::projectName(const QString& projectId) const {
    const auto* found = findProject(projectId);
    return found ? found->name : QString();
}

qsizetype AppState::rowOf(const QString& itemId) const {
    // Only a listing replaces the list, together with the positions.
    const auto at = m_sessionRows.value(itemId, -1);
    // A stale entry gives -1 rather than a wrong item. For example, row 5 after the list shrank to
    // 4 rows, or a row that now holds another id.
    return at >= 0 && at < sessions.size() && sessions.at(at).id == itemId ? at : -1;
}

qsizetype AppState::rowOf(const ItemFolder& folder) const {
    const auto at = rowOf(folder.id);
    // An item with the same id but a different folder counts as not listed.
    return at >= 0 && sessions.at(at).dir == folder.dir ? at : -1;
}

std::optional<SessionItem> AppState::item(const QString& itemId) const {
    const auto at = rowOf(itemId);
    return at >= 0 ? std::optional(sessions.at(at)) : std::nullopt;
}

std::optional<SessionItem> AppState::item(const ItemFolder& folder) const {
    const auto at = rowOf(folder);
    return at >= 0 ? std::optional(sessions.at(at)) : std::nullopt;
}

std::optional<GroupMatch> AppState::group(const QString& groupId) const {
    for (const auto& candidate : config.projects) {
        for (const auto& group : candidate.groups.value_or(QList<ItemGroup>{})) {
            // The first project holding the id wins; the search continues into later projects only
            // when earlier ones lack it.
            if (group.id == groupId)
                return GroupMatch{group, candidate};
        }
    }
    return std::nullopt;
}

QList<ItemGroup> AppState::childGroups(
    const QString& projectId, const std::optional<QString>& parentId) const {
    QList<ItemGroup> children;
    for (const auto& group : groupsOf(project(projectId))) {
        // A parentId with no value selects the project's top-level groups.
        if (group.parentId == parentId)
            children.append(group);
    }
    return children;
}

QSet<QString> AppState::descendantGroupIds(const QString& groupId, const QString& projectId) const {
    const auto groups = groupsOf(project(projectId));
    // The result includes the group itself. found doubles as the visited set, so a parent cycle
    // cannot loop. With b under a and c under b, asking for a gives {a, b, c}.
    QSet<QString> found{groupId};
    QStringList stack{groupId};
    while (!stack.isEmpty()) {
        const auto current = stack.takeLast();
        for (const auto& group : groups) {
            if (group.parentId == current && !found.contains(group.id)) {
                found.insert(group.id);
                stack.append(group.id);
            }
        }
    }
    return found;
}

QSet<QString> AppState::groupIds(const QString& projectId) const {
    QSet<QString> ids;
    if (const auto* found = findProject(projectId); found && found->groups) {
        for (const auto& group : *found->groups)
            ids.insert(group.id);
    }
    return ids;
}

std::optional<QString> AppState::listedGroupId(
    const std::optional<QString>& groupId, const QSet<QString>& groupIds) {
    // A group id the project no longer lists counts as no group at all.
    return groupId && groupIds.contains(*groupId) ? groupId : std::nullopt;
}

QList<SessionItem> AppState::items(
    const QString& projectId, const std::optional<QString>& groupId) const {
    QList<SessionItem> result;
    for (const auto& candidate : sessions) {
        // Matches the exact place only, so items in subgroups are left out.
        if (candidate.meta.projectId == projectId && candidate.meta.groupId == groupId)
            result.append(candidate);
    }
    return result;
}

AppState::PlaceTest AppState::placeTest(const Nav& page) const {
    switch (page.kind) {
    case Nav::Kind::project:
        // A project page takes every item of the project, whether filed in a group or directly.
        return [id = page.id](const QString& projectId, const std::optional<QString>&) {
            return projectId == id;
        };
    case Nav::Kind::group:
        // An unknown group id falls through to the test that matches nothing.
        if (const auto match = group(page.id)) {
            return [projectId = match->project.id,
                       ids = descendantGroupIds(page.id, match->project.id)](
                       const QString& itemProjectId, const std::optional<QString>& groupId) {
                // Matches the group and every group below it. Items filed directly in the project
                // do not match.
                return itemProjectId == projectId && groupId && ids.contains(*groupId);
            };
        }
        break;
    case Nav::Kind::inbox:
        return [](const QString& projectId, const std::optional<QString>&) {
            return projectId == kInboxId;
        };
    case Nav::Kind::home:
        return [](const QString& projectId, const std::optional<QString>&) {
            // Home covers every project except the inbox.
            return projectId != kInboxId;
        };
    case Nav::Kind::item:
    case Nav::Kind::trash:
        break;
    }
    // Item and trash pages match no place; the visitors find item pages through rowOf instead.
    return [](const QString&, const std::optional<QString>&) { return false; };
}

void AppState::visitScope(
    const Nav& page, const std::function<bool(const SessionItem&)>& visit) const {
    // Walks the library without copying it: this runs for every list on every reload.
    if (page.kind == Nav::Kind::item) {
        if (const auto row = rowOf(page.id); row >= 0)
            visit(sessions.at(row));
        return;
    }
    const auto inScope = placeTest(page);
    for (const auto& candidate : sessions) {
        // A visitor that returns false ends the walk early.
        if (inScope(candidate.meta.projectId, candidate.meta.groupId) && !visit(candidate))
            return;
    }
}

QList<SessionItem> AppState::scopeItems(const Nav& page) const {
    QList<SessionItem> result;
    visitScope(page, [&](const SessionItem& item) {
        result.append(item);
        return true;
    });
    return result;
}

qsizetype AppState::scopeCount(const Nav& page) const {
    qsizetype count = 0;
    visitScope(page, [&](const SessionItem&) {
        ++count;
        return true;
    });
    return count;
}

QHash<QString, qsizetype> AppState::groupItemCounts(const QString& projectId) const {
    const auto* found = findProject(projectId);
    if (!found || !found->groups)
        return {};
    QHash<QString, std::optional<QString>> parents;
    for (const auto& group : *found->groups)
        parents.insert(group.id, group.parentId);
    // Each group with those above it, found once: the library is walked once, not per group.
    QHash<QString, QStringList> upwards;
    // Each chain is computed once per group id. With c under b under a, an item in c counts for c,
    // b and a, and later items in c reuse the stored chain.
    const auto groupAndAbove = [&](const QString& groupId) -> const QStringList& {
        if (const auto known = upwards.constFind(groupId); known != upwards.cend())
            return *known;
        QStringList chain;
        // The walk stops at a top-level group, at a parent the project does not list, or on
        // reaching a group already in the chain, so a parent cycle ends.
        for (std::optional<QString> at = groupId;
             at && parents.contains(*at) && !chain.contains(*at); at = parents.value(*at))
            chain.append(*at);
        return *upwards.insert(groupId, chain);
    };
    QHash<QString, qsizetype> counts;
    for (const auto& candidate : sessions) {
        if (candidate.meta.projectId != projectId || !candidate.meta.groupId)
            continue;
        for (const auto& groupId : groupAndAbove(*candidate.meta.groupId))
            ++counts[groupId];
    }
    return counts;
}

QList<Todo> AppState::todos(const Nav& page) const {
    QList<Todo> result;
    visitTodos(page, [&](const SessionItem& item, const OpenRequests::Entry& open) {
        result.append(Todo{item, open.in(item)});
    });
    return result;
}

void AppState::visitTodos(const Nav& page,
    const std::function<void(const SessionItem&, const OpenRequests::Entry&)>& visit) const {
    if (page.kind == Nav::Kind::item) {
        if (const auto row = rowOf(page.id); row >= 0) {
            for (const auto& open : m_openRequests.of(row))
                visit(sessions.at(row), open);
        }
        return;
    }
    const auto inScope = placeTest(page);
    // Only items with open requests are visited, by the row each entry carries, rather than the
    // whole library.
    for (const auto& open : m_openRequests.entries()) {
        const auto& item = sessions.at(open.row);
        if (inScope(item.meta.projectId, item.meta.groupId))
            visit(item, open);
    }
}

QList<ItemGroup> AppState::groupPath(
    const std::optional<QString>& groupId, const QString& projectId) const {
    if (!groupId)
        return {};
    const auto groups = groupsOf(project(projectId));
    QList<ItemGroup> path;
    std::optional<QString> current = groupId;
    // The path is built from groupId upward and prepended, so it reads from the top group down. It
    // holds at most kMaxGroupPath groups.
    while (current && path.size() < kMaxGroupPath) {
        const auto found = std::find_if(groups.cbegin(), groups.cend(),
            [&](const ItemGroup& group) { return group.id == *current; });
        // A missing group ends the walk, keeping the groups already found below it.
        if (found == groups.cend())
            break;
        path.prepend(*found);
        current = found->parentId;
    }
    return path;
}

QList<Crumb> AppState::breadcrumb(const Nav& page) const {
    const auto projectAndGroups
        = [this](const QString& projectId, const std::optional<QString>& groupId) {
              const auto owner = project(projectId);
              // An unknown project still gets a crumb, with an empty name but a link to its page.
              QList<Crumb> crumbs{{owner ? owner->name : QString(), Nav::project(projectId)}};
              for (const auto& group : groupPath(groupId, projectId))
                  crumbs.append({group.name, Nav::group(group.id)});
              return crumbs;
          };
    switch (page.kind) {
    case Nav::Kind::home:
        return {{L(QStringLiteral("Home")), Nav::home()}};
    case Nav::Kind::inbox:
        return {{L(QStringLiteral("Do przypisania")), Nav::inbox()}};
    case Nav::Kind::trash:
        return {{L(QStringLiteral("Kosz")), Nav::trash()}};
    case Nav::Kind::project: {
        const auto owner = project(page.id);
        return {{owner ? owner->name : QString(), page}};
    }
    case Nav::Kind::group:
        if (const auto match = group(page.id))
            return projectAndGroups(match->project.id, page.id);
        return {};
    case Nav::Kind::item: {
        const auto found = item(page.id);
        if (!found)
            return {};
        // Inbox items get only the inbox crumb, whatever group they name.
        if (found->meta.projectId == kInboxId)
            return {{L(QStringLiteral("Do przypisania")), Nav::inbox()}};
        return projectAndGroups(found->meta.projectId, found->meta.groupId);
    }
    }
    return {};
}
