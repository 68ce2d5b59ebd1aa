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

// The items of the application's trash by the ids an entry may name them by.
class TrashedItems {
public:
    explicit TrashedItems(const QList<SessionItem>& trashed)
        : m_trashed(trashed) {
        m_byId.reserve(trashed.size());
        for (qsizetype row = 0; row < trashed.size(); ++row)
            m_byId.insert(trashed.at(row).id, row);
    }

    // The positions of the items the entry names, each once, in list order. An id names the
    // item listed under it, else the folder of that name: the id an item had when it was
    // trashed named its folder, so it is found after another program changed its record.
    QList<qsizetype> rowsOf(const TrashEntry& entry) const {
        QList<qsizetype> rows;
        for (const auto& id : entry.itemIds) {
            if (const auto row = m_byId.value(id, -1); row >= 0)
                rows.append(row);
            else if (const auto named = byFolder().value(id, -1); named >= 0)
                rows.append(named);
        }
        std::ranges::sort(rows);
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    QList<SessionItem> itemsOf(const TrashEntry& entry) const {
        QList<SessionItem> items;
        for (const auto row : rowsOf(entry))
            items.append(m_trashed.at(row));
        return items;
    }

private:
    // Made when first asked for: entries name their items by the ids they are listed under,
    // unless another program changed them.
    const QHash<QString, qsizetype>& byFolder() const {
        if (!m_byFolder) {
            m_byFolder.emplace();
            m_byFolder->reserve(m_trashed.size());
            for (qsizetype row = 0; row < m_trashed.size(); ++row) {
                const auto& dir = m_trashed.at(row).dir;
                m_byFolder->insert(dir.mid(dir.lastIndexOf(u'/') + 1), row);
            }
        }
        return *m_byFolder;
    }

    const QList<SessionItem>& m_trashed;
    QHash<QString, qsizetype> m_byId;
    mutable std::optional<QHash<QString, qsizetype>> m_byFolder;
};

// The entry of a trashed item that no stored entry names (flagged by another program, or its
// stored entry lost): made afresh for the trash page, never stored. Its id is the folder's path,
// which no stored entry's id is.
TrashEntry looseEntry(const SessionItem& item) {
    TrashEntry entry;
    entry.id = item.dir;
    entry.kind = QStringLiteral("item");
    entry.name = item.distinctTitle();
    // The last write of its record, which for an item trashed elsewhere is about when that was.
    entry.deletedAt = QFileInfo(item.dir + QStringLiteral("/session.json")).lastModified().toUTC();
    entry.projectId = item.meta.projectId;
    entry.itemIds = {item.id};
    return entry;
}

// Flags the entry's items as trashed. Another program may have changed a record since the
// list was read: the entry then names each item by the id it is listed under now, and only
// the items that are in the trash; an item entry left with none goes.
void flagTrashed(AppState& state, const TrashEntry& entry, const QList<SessionItem>& items) {
    for (const auto& item : items)
        state.updateMeta(item.folder(), [](SessionMeta& meta) { meta.trashed = true; });
    state.reloadSessions();
    if (state.isLoading())
        return;
    QHash<QString, QString> idByFolder;
    for (const auto& trashed : state.trashedItems)
        idByFolder.insert(trashed.dir, trashed.id);
    QStringList ids;
    for (const auto& item : items) {
        if (const auto id = idByFolder.value(item.dir); !id.isEmpty())
            ids.append(id);
    }
    if (ids == entry.itemIds)
        return;
    state.updateConfig([&](AppConfig& changed) {
        if (!changed.trash)
            return;
        const auto at = indexOfEntry(*changed.trash, entry);
        if (at < 0)
            return;
        if (ids.isEmpty() && entry.kind == QStringLiteral("item"))
            changed.trash->removeAt(at);
        else
            (*changed.trash)[at].itemIds = ids;
    });
}

// What moving an entry's folders to the system trash came to, by item id.
struct TrashOutcome {
    QStringList gone;
    QStringList stayed;
};

// Moves the folders of the items to the system trash, never deleting them.
TrashOutcome moveToSystemTrash(const QList<SessionItem>& items) {
    TrashOutcome outcome;
    for (const auto& item : items) {
        if (!SystemTrash::moveToTrash(item.dir) && QFileInfo::exists(item.dir))
            outcome.stayed.append(item.id);
        else
            outcome.gone.append(item.id);
    }
    return outcome;
}

// Deletes the entries for good: only the folders of the trashed items each names, so items no
// longer in the trash are left alone. An entry with folders that could not be moved stays,
// listing just those, so the items remain restorable; the user is told once.
void deleteEntries(AppState& state, const QList<TrashEntry>& entries) {
    QList<QPair<TrashEntry, QStringList>> outcomes;
    QStringList failedNames;
    const TrashedItems trashed(state.trashedItems);
    for (const auto& entry : entries) {
        const auto outcome = moveToSystemTrash(trashed.itemsOf(entry));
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

QList<TrashEntry> AppState::trashEntries() const {
    auto entries = config.trash.value_or(QList<TrashEntry>{});
    const TrashedItems trashed(trashedItems);
    QList<bool> named(trashedItems.size(), false);
    for (const auto& entry : std::as_const(entries)) {
        for (const auto row : trashed.rowsOf(entry))
            named[row] = true;
    }
    for (qsizetype row = 0; row < trashedItems.size(); ++row) {
        if (!named.at(row))
            entries.append(looseEntry(trashedItems.at(row)));
    }
    return entries;
}

QList<SessionItem> AppState::trashedItemsOf(const TrashEntry& entry) const {
    return TrashedItems(trashedItems).itemsOf(entry);
}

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
    if (showsProject)
        setNav(Nav::home());
    flagTrashed(*this, entry, flagged);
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
    if (showsRemovedGroup)
        setNav(placePage(projectId, match->group.parentId));
    flagTrashed(*this, entry, flagged);
}

void AppState::trashItem(const SessionItem& target) {
    // Copied: `target` may be an item of the list that the reload below replaces.
    const auto item = target;
    const auto entry
        = newEntry(QStringLiteral("item"), item.distinctTitle(), item.meta.projectId, {item});
    updateConfig([&](AppConfig& changed) { appendEntry(changed, entry); });
    if (nav == Nav::item(item.id))
        setNav(placePage(item.meta.projectId, item.meta.groupId));
    flagTrashed(*this, entry, {item});
}

void AppState::restore(const TrashEntry& chosen) {
    // Copied: `chosen` may be an entry of config.trash, which the changes below replace.
    const auto entry = chosen;
    // The items as their folders are now, whatever another program changed since.
    reloadSessions();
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
    for (const auto& item : trashedItemsOf(entry)) {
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
    // The folders as they are now: one that left the trash meanwhile is not taken.
    reloadSessions();
    deleteEntries(*this, {entry});
}

void AppState::emptyTrash() {
    reloadSessions();
    deleteEntries(*this, trashEntries());
}
