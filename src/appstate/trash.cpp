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
    // By their folders' names: another program may edit the id in a record, but only a rename
    // changes the folder's name.
    for (const auto& item : items)
        entry.itemIds.append(item.folderName());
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
// the project or the entry has it, else it goes to the top level. False when none was missing.
bool restoreGroups(Project& owner, const QList<ItemGroup>& copies) {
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
    return added;
}

// Whether restoring the entry puts back more than its items: its project, or groups that its
// project lacks.
bool putsPlacesBack(const AppState& state, const TrashEntry& entry) {
    if (entry.kind == QStringLiteral("project") && entry.project)
        return !state.project(entry.project->id);
    if (entry.kind == QStringLiteral("group") && entry.projectId && entry.groups) {
        auto owner = state.project(*entry.projectId);
        return owner && restoreGroups(*owner, *entry.groups);
    }
    return false;
}

// Whether restoring the entry puts back more than its items now, or will once its topic is back
// from the trash: until then the names and nesting of its groups live only in the entry.
bool holdsPlacesToPutBack(const AppState& state, const TrashEntry& entry) {
    if (putsPlacesBack(state, entry))
        return true;
    if (entry.kind != QStringLiteral("group") || !entry.projectId || !entry.groups
        || state.project(*entry.projectId))
        return false;
    return std::ranges::any_of(
        state.config.trash.value_or(QList<TrashEntry>{}), [&](const TrashEntry& other) {
            if (other.kind != QStringLiteral("project") || !other.project
                || other.project->id != *entry.projectId)
                return false;
            auto owner = *other.project;
            return restoreGroups(owner, *entry.groups);
        });
}

// Whether the item, as it was in the trash, is one the entry took there by what the entry knows
// of it: an item of its project, of one of its groups, or the item its name is the title of.
bool tookItem(const TrashEntry& entry, const SessionItem& item) {
    const auto& meta = item.meta;
    if (entry.projectId != meta.projectId)
        return false;
    if (entry.kind == QStringLiteral("project"))
        return true;
    if (entry.kind == QStringLiteral("group")) {
        return meta.groupId && entry.groups
            && std::ranges::any_of(
                *entry.groups, [&](const ItemGroup& group) { return group.id == *meta.groupId; });
    }
    return entry.name == SessionItem::withFolder(item.title(), entry.itemIds.value(0))
        || entry.name == item.title();
}

// The name of an entry in a message: an item's ends in the name of the folder the entry names.
QString nameOf(const TrashEntry& entry) {
    if (entry.kind != QStringLiteral("item") || entry.itemIds.size() != 1)
        return entry.name;
    return SessionItem::withFolder(entry.name, entry.itemIds.first());
}

// The trashed items by their folders' names, the ids they are listed under and the ids their
// records hold.
class NamedItems {
public:
    explicit NamedItems(const QList<SessionItem>& items) {
        for (qsizetype row = items.size() - 1; row >= 0; --row) {
            const auto& item = items.at(row);
            m_byFolder.insert(item.folderName(), row);
            m_byId.insert(item.id, row);
            // Where records share an id, the first in list order.
            m_byRecordId.insert(item.meta.id, row);
        }
    }

    // Each the position of the item; -1 when there is none.
    qsizetype inFolder(const QString& name) const { return m_byFolder.value(name, -1); }
    qsizetype listedAs(const QString& id) const { return m_byId.value(id, -1); }
    qsizetype withRecordId(const QString& id) const { return m_byRecordId.value(id, -1); }

private:
    QHash<QString, qsizetype> m_byFolder;
    QHash<QString, qsizetype> m_byId;
    QHash<QString, qsizetype> m_byRecordId;
};

// Where the items that trash entries name are now: in the application's trash, back in the
// library, or nowhere to be found.
class TrashedItems {
public:
    explicit TrashedItems(const AppState& state)
        : m_state(state)
        , m_trashed(state.trashedItems) { }

    // The position in trashedItems of the item with that name; -1 when there is none. An entry
    // names an item by its folder's name, which only a rename changes; an entry of an earlier
    // version by the id it was listed under. A folder renamed in the trash is listed under its new
    // name where another folder holds the id its record keeps, the old name: it is found by that
    // id unless a folder of that name is back in the library. What an entry names by its folder
    // is never taken for another entry's item.
    qsizetype rowOf(const QString& name) const {
        if (const auto row = m_trashed.inFolder(name); row >= 0)
            return row;
        const auto unclaimed = [this](qsizetype row) {
            return row >= 0 && !namedByFolder().contains(row) ? row : -1;
        };
        if (const auto row = unclaimed(m_trashed.listedAs(name)); row >= 0)
            return row;
        if (libraryFolders().contains(name))
            return -1;
        return unclaimed(m_trashed.withRecordId(name));
    }

    // The positions in trashedItems of the items the entry names, each once, in list order.
    QList<qsizetype> rowsOf(const TrashEntry& entry) const {
        QList<qsizetype> rows;
        for (const auto& name : entry.itemIds) {
            if (const auto row = rowOf(name); row >= 0)
                rows.append(row);
        }
        std::ranges::sort(rows);
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    QList<SessionItem> itemsOf(const TrashEntry& entry) const {
        QList<SessionItem> items;
        for (const auto row : rowsOf(entry))
            items.append(m_state.trashedItems.at(row));
        return items;
    }

    // The names of the entry's items that are neither in the trash nor, by their folders, back in
    // the library: their folders were removed, or renamed while their ids were edited. An id is
    // not asked in the library: there a copy of the folder may be listed under it.
    QStringList missingOf(const TrashEntry& entry) const {
        QStringList missing;
        for (const auto& name : entry.itemIds) {
            if (rowOf(name) < 0 && !libraryFolders().contains(name))
                missing.append(name);
        }
        return missing;
    }

    // The positions of the trashed items that no entry of `entries` names.
    QList<qsizetype> looseRows(const QList<TrashEntry>& entries) const {
        QList<bool> named(m_state.trashedItems.size(), false);
        for (const auto& entry : entries) {
            for (const auto row : rowsOf(entry))
                named[row] = true;
        }
        QList<qsizetype> loose;
        for (qsizetype row = 0; row < named.size(); ++row) {
            if (!named.at(row))
                loose.append(row);
        }
        return loose;
    }

    // The loose items at `rows` that may be a missing item of the entry, its folder renamed: the
    // items of the entry's project, and of those the ones the entry took, when there are any.
    QList<SessionItem> mayHoldMissing(const TrashEntry& entry, const QList<qsizetype>& rows) const {
        QList<SessionItem> ofProject;
        QList<SessionItem> taken;
        for (const auto row : rows) {
            const auto& item = m_state.trashedItems.at(row);
            if (entry.projectId && item.meta.projectId != *entry.projectId)
                continue;
            ofProject.append(item);
            if (tookItem(entry, item))
                taken.append(item);
        }
        return taken.isEmpty() ? ofProject : taken;
    }

private:
    // The names of the library's folders, and the rows that stored entries name by folder. Made
    // when first asked for: only entries that do not name their items by folder ask.
    const QSet<QString>& libraryFolders() const {
        if (!m_libraryFolders) {
            m_libraryFolders.emplace();
            m_libraryFolders->reserve(m_state.sessions.size());
            for (const auto& item : m_state.sessions)
                m_libraryFolders->insert(item.folderName());
        }
        return *m_libraryFolders;
    }

    const QSet<qsizetype>& namedByFolder() const {
        if (!m_namedByFolder) {
            m_namedByFolder.emplace();
            for (const auto& entry : m_state.config.trash.value_or(QList<TrashEntry>{})) {
                for (const auto& name : entry.itemIds) {
                    if (const auto row = m_trashed.inFolder(name); row >= 0)
                        m_namedByFolder->insert(row);
                }
            }
        }
        return *m_namedByFolder;
    }

    const AppState& m_state;
    NamedItems m_trashed;
    mutable std::optional<QSet<QString>> m_libraryFolders;
    mutable std::optional<QSet<qsizetype>> m_namedByFolder;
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
    entry.itemIds = {item.folderName()};
    return entry;
}

// Flags the entry's items as trashed. Another program may have changed or removed a folder since
// the list was read: the entry then names only the items that are in the trash; an item entry
// left with none goes.
void flagTrashed(AppState& state, const TrashEntry& entry, const QList<SessionItem>& items) {
    for (const auto& item : items)
        state.updateMeta(item.folder(), [](SessionMeta& meta) { meta.trashed = true; });
    state.reloadSessions();
    if (state.isLoading())
        return;
    QSet<QString> trashedDirs;
    for (const auto& trashed : state.trashedItems)
        trashedDirs.insert(trashed.dir);
    QStringList names;
    for (const auto& item : items) {
        if (trashedDirs.contains(item.dir))
            names.append(item.folderName());
    }
    if (names == entry.itemIds)
        return;
    state.updateConfig([&](AppConfig& changed) {
        if (!changed.trash)
            return;
        const auto at = indexOfEntry(*changed.trash, entry);
        if (at < 0)
            return;
        if (names.isEmpty() && entry.kind == QStringLiteral("item"))
            changed.trash->removeAt(at);
        else
            (*changed.trash)[at].itemIds = names;
    });
}

// The rows of the trash page that these items are on, as a message names them: the first few,
// each by its title and its folder's name, which its row shows when another reads alike.
QString rowNames(const QList<SessionItem>& items) {
    constexpr qsizetype named = 3;
    QStringList rows;
    for (const auto& item : items.first(std::min(items.size(), named))) {
        rows.append(
            L(QStringLiteral("„{}”"), {SessionItem::withFolder(item.title(), item.folderName())}));
    }
    if (items.size() > named)
        rows.append(QStringLiteral("…"));
    return rows.join(QStringLiteral(", "));
}

// Why a restore left the entry in the trash, none of its items found: a folder in the trash that
// no entry names may be one of them, renamed (`holders`); else they are gone.
QString nothingRestoredText(const TrashEntry& entry, const QList<SessionItem>& holders) {
    if (!holders.isEmpty()) {
        return L(QStringLiteral("Nie znaleziono w bibliotece: {}. Jeśli zmieniono nazwę folderu, "
                                "jest on w koszu jako osobna pozycja: {} — przywróć ją."),
            {nameOf(entry), rowNames(holders)});
    }
    return L(QStringLiteral("Nie ma już w bibliotece: {}. Nie ma czego przywrócić; „Usuń na "
                            "zawsze” usunie pozycję z kosza."),
        {nameOf(entry)});
}

// What deleting an entry for good came to.
struct Deletion {
    TrashEntry entry;
    QStringList stayed; // the names of the folders that could not be moved
    bool foundNone = false; // none of its items was in the trash
    QList<SessionItem> holders; // kept for these loose items of the trash: one may be its folder
};

// Deletes the entries for good: only the folders of the trashed items each names, so items no
// longer in the trash are left alone. An entry stays, and the user is told, when folders of it
// could not be moved (listing just those, so they remain restorable), or when none of its items
// was found while a folder in the trash that no entry names may be one of them: deleting that
// folder, or finding it gone, frees the entry.
void deleteEntries(AppState& state, const QList<TrashEntry>& entries) {
    const TrashedItems trashed(state);
    QList<Deletion> deletions;
    QSet<qsizetype> movedRows;
    for (const auto& entry : entries) {
        Deletion deletion;
        deletion.entry = entry;
        QStringList gone;
        const auto rows = trashed.rowsOf(entry);
        for (const auto row : rows) {
            const auto& item = state.trashedItems.at(row);
            if (!SystemTrash::moveToTrash(item.dir) && QFileInfo::exists(item.dir)) {
                deletion.stayed.append(item.folderName());
            } else {
                gone.append(item.id);
                movedRows.insert(row);
            }
        }
        // A recording deleted for good is not left behind in a copy handed out earlier.
        state.removeReadableCopies(gone);
        deletion.foundNone = rows.isEmpty();
        deletions.append(deletion);
    }
    auto loose = trashed.looseRows(state.config.trash.value_or(QList<TrashEntry>{}));
    loose.removeIf([&](qsizetype row) { return movedRows.contains(row); });
    QStringList failedNames;
    QStringList unfoundNames;
    QList<SessionItem> holders;
    for (auto& deletion : deletions) {
        if (!deletion.stayed.isEmpty())
            failedNames.append(deletion.entry.name);
        if (deletion.foundNone && !trashed.missingOf(deletion.entry).isEmpty())
            deletion.holders = trashed.mayHoldMissing(deletion.entry, loose);
        if (deletion.holders.isEmpty())
            continue;
        unfoundNames.append(nameOf(deletion.entry));
        for (const auto& holder : std::as_const(deletion.holders)) {
            if (!holders.contains(holder))
                holders.append(holder);
        }
    }

    state.updateConfig([&](AppConfig& changed) {
        if (!changed.trash)
            return;
        for (const auto& deletion : deletions) {
            const auto at = indexOfEntry(*changed.trash, deletion.entry);
            if (at < 0 || !deletion.holders.isEmpty())
                continue;
            if (deletion.stayed.isEmpty())
                changed.trash->removeAt(at);
            else
                (*changed.trash)[at].itemIds = deletion.stayed;
        }
    });
    state.reloadSessions();
    // Told once for the whole trash.
    QStringList told;
    if (!failedNames.isEmpty()) {
        told.append(L(QStringLiteral("Nie udało się przenieść do kosza systemowego: {}. Zostaje "
                                     "w koszu Vessamoor."),
            {failedNames.join(QStringLiteral(", "))}));
    }
    if (!unfoundNames.isEmpty()) {
        told.append(L(QStringLiteral("Nie znaleziono w bibliotece: {}. Jeśli zmieniono nazwę "
                                     "folderu, jest on w koszu jako osobna pozycja: {} — usuń "
                                     "najpierw ją."),
            {unfoundNames.join(QStringLiteral(", ")), rowNames(holders)}));
    }
    if (!told.isEmpty())
        state.showError(told.join(u'\n'));
}

// Whether the entry is still on the trash page: one that has left it is not acted on.
bool inTrash(const AppState& state, const TrashEntry& entry) {
    return indexOfEntry(state.trashEntries(), entry) >= 0;
}

} // namespace

QList<TrashEntry> AppState::trashEntries() const {
    auto entries = config.trash.value_or(QList<TrashEntry>{});
    for (const auto row : TrashedItems(*this).looseRows(entries))
        entries.append(looseEntry(trashedItems.at(row)));
    return entries;
}

QList<SessionItem> AppState::trashedItemsOf(const TrashEntry& entry) const {
    return TrashedItems(*this).itemsOf(entry);
}

void AppState::settleTrash(const QList<SessionItem>& trashedBefore) {
    if (!config.trash || config.trash->isEmpty())
        return;
    const TrashedItems trashed(*this);
    const auto loose = trashed.looseRows(*config.trash);
    // The items of the trash before that are in the library now; found when first asked, as
    // only an entry that cannot tell its folders asks.
    std::optional<QList<SessionItem>> back;
    const auto cameBack = [&]() -> const QList<SessionItem>& {
        if (!back) {
            QSet<QString> listed;
            listed.reserve(sessions.size());
            for (const auto& item : std::as_const(sessions))
                listed.insert(item.dir);
            back.emplace();
            for (const auto& item : trashedBefore) {
                if (listed.contains(item.dir))
                    back->append(item);
            }
        }
        return *back;
    };
    // An entry with nothing left in the trash, nothing else to put back now or once its topic is
    // back, and every item it names back in the library: by its folder's name, or, where it
    // cannot tell its folders, an item it took come back, with none of the loose items left in
    // the trash that may be its folders.
    const auto settled = [&](const TrashEntry& entry) {
        if (entry.itemIds.isEmpty() || holdsPlacesToPutBack(*this, entry)
            || !trashed.rowsOf(entry).isEmpty())
            return false;
        if (trashed.missingOf(entry).isEmpty())
            return true;
        return std::ranges::any_of(cameBack(), [&](const SessionItem& item) {
            return tookItem(entry, item);
        }) && trashed.mayHoldMissing(entry, loose).isEmpty();
    };
    if (std::ranges::none_of(*config.trash, settled))
        return;
    updateConfig([&](AppConfig& changed) { changed.trash->removeIf(settled); });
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
    if (!inTrash(*this, entry))
        return;
    const TrashedItems trashed(*this);
    const auto items = trashed.itemsOf(entry);
    // Nothing to put back: the entry stays, to be restored once its folder is found, or deleted
    // for good. Its items are neither in the trash nor all of them back in the library.
    if (items.isEmpty() && !trashed.missingOf(entry).isEmpty() && !putsPlacesBack(*this, entry)) {
        showError(nothingRestoredText(entry,
            trashed.mayHoldMissing(
                entry, trashed.looseRows(config.trash.value_or(QList<TrashEntry>{})))));
        return;
    }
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
    for (const auto& item : items) {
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
    if (inTrash(*this, entry))
        deleteEntries(*this, {entry});
}

void AppState::emptyTrash() {
    reloadSessions();
    deleteEntries(*this, trashEntries());
}
