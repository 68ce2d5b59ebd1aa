#include "appstate/app_state.h"

#include <algorithm>

#include <QFileInfo>
#include <QUuid>

#include "appstate/config_records.h"
#include "library/localization.h"
#include "platform/system_trash.h"

namespace {

TrashEntry newEntry(const QString& kind, const QString& name, const QString& projectId,
    const QList<SessionItem>& items) {
    TrashEntry entry;
    entry.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    entry.kind = kind;
    entry.name = name;
    entry.deletedAt = QDateTime::currentDateTimeUtc();
    entry.projectId = projectId;
    for (const auto& item : items)
        entry.itemIds.append(item.id);
    return entry;
}

QList<SessionItem> itemsWhere(
    const QList<SessionItem>& items, const std::function<bool(const SessionMeta&)>& belongs) {
    QList<SessionItem> found;
    std::copy_if(items.cbegin(), items.cend(), std::back_inserter(found),
        [&](const SessionItem& item) { return belongs(item.meta); });
    return found;
}

void appendEntry(AppConfig& config, const TrashEntry& entry) {
    config.trash = config.trash.value_or(QList<TrashEntry>{}) << entry;
}

// The position of this very entry; entries sharing an id in a hand-edited file stay apart.
qsizetype indexOfEntry(const QList<TrashEntry>& trash, const TrashEntry& entry) {
    const auto exact = trash.indexOf(entry);
    if (exact >= 0)
        return exact;
    const auto sameId = std::find_if(trash.cbegin(), trash.cend(),
        [&](const TrashEntry& candidate) { return candidate.id == entry.id; });
    return sameId == trash.cend() ? -1 : sameId - trash.cbegin();
}

// Adds back the groups of a group entry that the project lacks. A group keeps its parent when
// the project or the entry has it, else it goes to the top level.
void restoreGroups(Project& owner, const QList<ItemGroup>& copies) {
    auto groups = owner.groups.value_or(QList<ItemGroup>{});
    QSet<QString> present;
    for (const auto& group : groups)
        present.insert(group.id);
    QSet<QString> restored;
    for (const auto& copy : copies)
        restored.insert(copy.id);
    bool added = false;
    for (auto copy : copies) {
        if (present.contains(copy.id))
            continue;
        if (copy.parentId && !present.contains(*copy.parentId)
            && !restored.contains(*copy.parentId))
            copy.parentId.reset();
        groups.append(copy);
        added = true;
    }
    if (added)
        owner.groups = groups;
}

// What moving an entry's folders to the system trash came to, by item id.
struct TrashOutcome {
    QStringList gone;
    QStringList stayed;
};

// Moves the folders of the entry's items to the system trash, never deleting them. Items no
// longer in the trash are left alone.
TrashOutcome moveToSystemTrash(const TrashEntry& entry, const QList<SessionItem>& trashed) {
    TrashOutcome outcome;
    for (const auto& item : trashed) {
        if (!entry.itemIds.contains(item.id))
            continue;
        if (!SystemTrash::moveToTrash(item.dir) && QFileInfo::exists(item.dir)) {
            if (!outcome.stayed.contains(item.id))
                outcome.stayed.append(item.id);
        } else {
            outcome.gone.append(item.id);
        }
    }
    return outcome;
}

// Deletes the entries for good. An entry with folders that could not be moved stays, listing
// just those, so the items remain restorable; the user is told once.
void deleteEntries(AppState& state, const QList<TrashEntry>& entries) {
    QList<QPair<TrashEntry, QStringList>> outcomes;
    QStringList failedNames;
    for (const auto& entry : entries) {
        const auto outcome = moveToSystemTrash(entry, state.trashedItems);
        // A recording deleted for good is not left behind in a copy handed out earlier.
        state.removeReadableCopies(outcome.gone);
        outcomes.append({entry, outcome.stayed});
        if (!outcome.stayed.isEmpty())
            failedNames.append(entry.name);
    }
    state.updateConfig([&](AppConfig& changed) {
        if (!changed.trash)
            return;
        for (const auto& [entry, stayed] : outcomes) {
            const auto at = indexOfEntry(*changed.trash, entry);
            if (at < 0)
                continue;
            if (stayed.isEmpty())
                changed.trash->removeAt(at);
            else
                (*changed.trash)[at].itemIds = stayed;
        }
    });
    state.reloadSessions();
    if (!failedNames.isEmpty()) {
        state.showError(
            L(QStringLiteral(
                  "Nie udało się przenieść do kosza systemowego: {}. Zostaje w koszu Vessamoor."),
                {failedNames.join(QStringLiteral(", "))}));
    }
}

} // namespace

void AppState::trashProject(const QString& projectId) {
    const auto found = project(projectId);
    if (!found)
        return;
    const auto flagged = itemsWhere(
        sessions, [&](const SessionMeta& meta) { return meta.projectId == projectId; });
    auto entry = newEntry(QStringLiteral("project"), found->name, projectId, flagged);
    entry.project = *found;
    const auto shownGroup = nav.kind == Nav::Kind::group ? group(nav.id) : std::nullopt;
    const bool showsProject
        = nav == Nav::project(projectId) || (shownGroup && shownGroup->project.id == projectId);

    // The entry is saved before the items are flagged: whatever happens between, no item is
    // hidden without an entry to restore it from.
    updateConfig([&](AppConfig& changed) {
        // Only the record the entry keeps goes; a second project under the same id stays.
        changed.projects.removeAt(changed.projects.indexOf(*found));
        appendEntry(changed, entry);
    });
    for (const auto& item : flagged)
        updateMeta(item.folder(), [](SessionMeta& meta) { meta.trashed = true; });
    if (showsProject)
        setNav(Nav::home());
    reloadSessions();
}

void AppState::trashGroup(const QString& groupId) {
    const auto match = group(groupId);
    if (!match)
        return;
    const auto projectId = match->project.id;
    const auto removed = descendantGroupIds(groupId, projectId);
    const auto flagged = itemsWhere(sessions, [&](const SessionMeta& meta) {
        return meta.projectId == projectId && meta.groupId && removed.contains(*meta.groupId);
    });
    auto entry = newEntry(QStringLiteral("group"), match->group.name, projectId, flagged);
    QList<ItemGroup> copies;
    for (const auto& group : match->project.groups.value_or(QList<ItemGroup>{})) {
        if (removed.contains(group.id))
            copies.append(group);
    }
    entry.groups = copies;
    const bool showsRemovedGroup = nav.kind == Nav::Kind::group && removed.contains(nav.id);

    updateConfig([&](AppConfig& changed) {
        if (auto* owner = ConfigRecords::project(changed, projectId); owner && owner->groups) {
            owner->groups->removeIf(
                [&](const ItemGroup& group) { return removed.contains(group.id); });
        }
        appendEntry(changed, entry);
    });
    for (const auto& item : flagged)
        updateMeta(item.folder(), [](SessionMeta& meta) { meta.trashed = true; });
    if (showsRemovedGroup)
        setNav(placePage(projectId, match->group.parentId));
    reloadSessions();
}

void AppState::trashItem(const SessionItem& target) {
    const auto entry
        = newEntry(QStringLiteral("item"), target.title(), target.meta.projectId, {target});
    updateConfig([&](AppConfig& changed) { appendEntry(changed, entry); });
    updateMeta(target.folder(), [](SessionMeta& meta) { meta.trashed = true; });
    if (nav == Nav::item(target.id))
        setNav(placePage(target.meta.projectId, target.meta.groupId));
    reloadSessions();
}

void AppState::restore(const TrashEntry& entry) {
    // The project or groups go back first, so the items below find their places.
    updateConfig([&](AppConfig& changed) {
        if (entry.kind == QStringLiteral("project") && entry.project) {
            // A project made meanwhile under the same id keeps its place; the items join it.
            if (!ConfigRecords::project(changed, entry.project->id))
                changed.projects.append(*entry.project);
        } else if (entry.kind == QStringLiteral("group") && entry.projectId && entry.groups) {
            if (auto* owner = ConfigRecords::project(changed, *entry.projectId))
                restoreGroups(*owner, *entry.groups);
        }
    });

    const auto rehome = [this](SessionMeta& meta) {
        const auto owner = project(meta.projectId);
        if (!owner) {
            // The old projectName stays, so the user still sees where the item came from.
            meta.projectId = kInboxId;
            meta.groupId.reset();
        } else if (meta.groupId) {
            const auto groups = owner->groups.value_or(QList<ItemGroup>{});
            if (std::none_of(groups.cbegin(), groups.cend(),
                    [&](const ItemGroup& group) { return group.id == *meta.groupId; }))
                meta.groupId.reset();
        }
    };
    const auto trashed = trashedItems;
    for (const auto& item : trashed) {
        if (!entry.itemIds.contains(item.id))
            continue;
        updateMeta(item.folder(), [&](SessionMeta& meta) {
            meta.trashed.reset();
            rehome(meta);
        });
    }

    updateConfig([&](AppConfig& changed) {
        if (!changed.trash)
            return;
        if (const auto at = indexOfEntry(*changed.trash, entry); at >= 0)
            changed.trash->removeAt(at);
    });
    reloadSessions();
}

void AppState::deleteForever(const TrashEntry& entry) {
    deleteEntries(*this, {entry});
}

void AppState::emptyTrash() {
    deleteEntries(*this, config.trash.value_or(QList<TrashEntry>{}));
}
