#include "library/session_cache.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// Folders a thread stats, or reads, in one go: small enough to spread the work over the cores,
// large enough to be worth handing over.
constexpr qsizetype kFoldersPerStatTask = 512;
constexpr qsizetype kFoldersPerReadTask = 64;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The entry `name` of the folder open as `rootFd`, never followed: a link in place of an item
// folder is no item.
std::optional<SessionCache::FolderStamp> stampOf(int rootFd, const QString& name) {
    struct stat info { };
    if (::fstatat(rootFd, QFile::encodeName(name).constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return SessionCache::FolderStamp{nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
        quint64(info.st_ino), unsigned(info.st_mode)};
}

bool isFolder(const std::optional<SessionCache::FolderStamp>& stamp) {
    return stamp && S_ISDIR(stamp->mode);
}

// The names in a folder, sorted as QDir::Name sorts them; empty when it cannot be read.
QStringList folderNames(const QString& root) {
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(root).constData());
    if (!dir)
        return names;
    while (const auto* entry = ::readdir(dir)) {
        // Only folders and entries of unknown type can be item folders; the stat decides later.
        if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN)
            continue;
        if (qstrcmp(entry->d_name, ".") == 0 || qstrcmp(entry->d_name, "..") == 0)
            continue;
        names.append(QFile::decodeName(entry->d_name));
    }
    ::closedir(dir);
    std::ranges::sort(names);
    return names;
}

// By folder name, the items listed under an id other than their record's (see Listing).
// `claims` holds the record's id of each folder of `names`, null where it holds no item.
QHash<QString, QString> ownIdsOf(const QStringList& names, const QList<const QString*>& claims) {
    // Each id held by a record, with the folder that keeps it.
    QHash<QString, qsizetype> keepers;
    keepers.reserve(claims.size());
    bool shared = false;
    for (qsizetype i = 0; i < claims.size(); ++i) {
        if (!claims[i])
            continue;
        const auto kept = keepers.find(*claims[i]);
        if (kept == keepers.end()) {
            keepers.insert(*claims[i], i);
            continue;
        }
        shared = true;
        // The names come in order: the first folder keeps the id unless one is named as it.
        if (names[i] == *claims[i])
            *kept = i;
    }
    QHash<QString, QString> ownIds;
    if (!shared)
        return ownIds;
    for (qsizetype i = 0; i < claims.size(); ++i) {
        if (!claims[i] || keepers.value(*claims[i]) == i)
            continue;
        auto id = names[i];
        for (int suffix = 2; keepers.contains(id); ++suffix)
            id = names[i] + u'-' + QString::number(suffix);
        keepers.insert(id, i);
        ownIds.insert(names[i], id);
    }
    return ownIds;
}

} // namespace

void SessionCache::inBatches(
    qsizetype count, qsizetype batchSize, const std::function<void(qsizetype)>& work) {
    if (count <= batchSize) {
        for (qsizetype i = 0; i < count; ++i)
            work(i);
        return;
    }
    QList<qsizetype> batches;
    for (qsizetype start = 0; start < count; start += batchSize)
        batches.append(start);
    QtConcurrent::blockingMap(&m_pool, batches, [&](qsizetype start) {
        for (auto i = start; i < std::min(start + batchSize, count); ++i)
            work(i);
    });
}

bool SessionCache::isSettled(const std::optional<FolderStamp>& stamp, qint64 nowNs) const {
    return !stamp || std::max(stamp->modifiedNs, stamp->changedNs) < nowNs - m_settleNs;
}

QList<SessionCache::EntryPointer> SessionCache::refresh(
    const QString& root, const QStringList& names, QSet<QString>& changedIds) {
    if (root != m_root) {
        m_root = root;
        m_entries.clear();
    }
    // The time is taken before any stat: a folder changed after it counts as unsettled.
    const auto nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;

    // Each folder is stamped before it is read, so a write during the read shows next time.
    QList<EntryPointer> entries(names.size());
    QList<std::optional<FolderStamp>> stamps(names.size());
    const int rootFd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY);
    inBatches(names.size(), kFoldersPerStatTask, [&](qsizetype i) {
        stamps[i] = rootFd >= 0 ? stampOf(rootFd, names[i]) : std::nullopt;
        const auto cached = m_entries.constFind(names[i]);
        if (cached != m_entries.cend() && (*cached)->settled && (*cached)->stamp == stamps[i])
            entries[i] = *cached;
    });
    if (rootFd >= 0)
        ::close(rootFd);

    QList<qsizetype> unread;
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!entries[i])
            unread.append(i);
    }
    inBatches(unread.size(), kFoldersPerReadTask, [&](qsizetype at) {
        const auto i = unread[at];
        auto entry = std::make_shared<Entry>();
        if (isFolder(stamps[i]))
            entry->stored = SessionItem::read(root + u'/' + names[i]);
        entry->settled = isSettled(stamps[i], nowNs);
        entry->stamp = stamps[i];
        entries[i] = std::move(entry);
    });

    // Updated in place: only new, changed and vanished folders touch the table.
    const auto noteChange = [&](const QString& name, const EntryPointer& entry) {
        if (entry && entry->stored)
            changedIds.insert(listedId(name, *entry->stored));
    };
    for (const auto i : std::as_const(unread)) {
        auto& slot = m_entries[names[i]];
        noteChange(names[i], slot);
        noteChange(names[i], entries[i]);
        slot = entries[i];
    }
    // Every listed name is in the table now: it holds more only when folders went away.
    if (m_entries.size() > names.size()) {
        const QSet<QString> listed(names.cbegin(), names.cend());
        m_entries.removeIf([&](const auto& entry) {
            if (listed.contains(entry.key()))
                return false;
            noteChange(entry.key(), entry.value());
            return true;
        });
    }
    return entries;
}

void SessionCache::applyStatuses(QList<SessionItem>& items,
    const QList<const SessionItem::Stored*>& stored, const std::optional<QString>& recordingId,
    const QSet<QString>& runningIds, QSet<QString>& changedIds) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto status
            = SessionItem::deriveStatus(*stored[i], items.at(i).id, recordingId, runningIds);
        if (items.at(i).status != status) {
            items[i].status = status;
            changedIds.insert(items.at(i).id);
        }
    }
}

bool SessionCache::updateListed(const QList<EntryPointer>& entries) {
    if (entries.size() != m_listed.entries.size())
        return false;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& before = m_listed.entries.at(i);
        const auto& after = entries.at(i);
        if (before == after)
            continue;
        if (!before->stored && !after->stored)
            continue;
        if (!before->stored || !after->stored)
            return false;
        const auto& was = before->stored->item;
        const auto& now = after->stored->item;
        // The place of an item follows its folder, start time and trashed flag; the rows are
        // found by its id.
        if (was.dir != now.dir || was.id != now.id || was.meta.startedAt != now.meta.startedAt
            || was.meta.trashed.value_or(false) != now.meta.trashed.value_or(false))
            return false;
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const auto& before = m_listed.entries.at(i);
        const auto& after = entries.at(i);
        if (before == after || !after->stored)
            continue;
        const bool trashed = after->stored->item.meta.trashed.value_or(false);
        auto& stored = trashed ? m_listed.trashed : m_listed.sessions;
        auto& items = trashed ? m_listed.listing.trashed : m_listed.listing.sessions;
        const auto at = stored.indexOf(&*before->stored);
        stored[at] = &*after->stored;
        // Its record's id is the same: so is the id it is listed under.
        const auto id = items.at(at).id;
        items[at] = after->stored->item;
        items[at].id = id;
    }
    m_listed.entries = entries;
    return true;
}

QString SessionCache::listedId(const QString& name, const SessionItem::Stored& stored) const {
    return m_listed.ownIds.value(name, stored.item.id);
}

void SessionCache::listAnew(
    const QStringList& names, QList<EntryPointer> entries, QSet<QString>& changedIds) {
    QList<const QString*> claims(entries.size(), nullptr);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i)->stored)
            claims[i] = &entries.at(i)->stored->item.id;
    }
    auto ownIds = ownIdsOf(names, claims);
    // A folder listed under its own name before or now: both ids it had change hands.
    for (const auto* table : {&m_listed.ownIds, &ownIds}) {
        for (auto own = table->cbegin(); own != table->cend(); ++own) {
            changedIds.insert(own.value());
            const auto at = std::ranges::lower_bound(names, own.key()) - names.cbegin();
            if (at < names.size() && names.at(at) == own.key() && claims.at(at))
                changedIds.insert(ownIds.value(own.key(), *claims.at(at)));
        }
    }

    QList<std::pair<const SessionItem::Stored*, QString>> items;
    items.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (claims.at(i))
            items.append({&*entries.at(i)->stored, ownIds.value(names.at(i), *claims.at(i))});
    }
    std::ranges::stable_sort(items, [](const auto& a, const auto& b) {
        return a.first->item.meta.startedAt > b.first->item.meta.startedAt;
    });
    // Items read before keep the status they were listed with, so that only a status that
    // really changed is reported.
    QHash<const SessionItem::Stored*, SessionStatus> shown;
    for (qsizetype i = 0; i < m_listed.sessions.size(); ++i)
        shown.insert(m_listed.sessions.at(i), m_listed.listing.sessions.at(i).status);
    for (qsizetype i = 0; i < m_listed.trashed.size(); ++i)
        shown.insert(m_listed.trashed.at(i), m_listed.listing.trashed.at(i).status);
    Listed listed;
    for (const auto& [stored, id] : items) {
        const bool trashed = stored->item.meta.trashed.value_or(false);
        (trashed ? listed.trashed : listed.sessions).append(stored);
        auto& listedItems = trashed ? listed.listing.trashed : listed.listing.sessions;
        listedItems.append(stored->item);
        listedItems.last().id = id;
        if (const auto status = shown.constFind(stored); status != shown.cend())
            listedItems.last().status = *status;
    }
    auto& rows = listed.listing.sessionRows;
    rows.reserve(listed.listing.sessions.size());
    for (qsizetype row = 0; row < listed.listing.sessions.size(); ++row)
        rows.insert(listed.listing.sessions.at(row).id, row);
    listed.entries = std::move(entries);
    listed.ownIds = std::move(ownIds);
    m_listed = std::move(listed);
}

SessionCache::Listing SessionCache::list(const QString& root,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    const auto names = folderNames(root);
    QSet<QString> changedIds;
    auto entries = refresh(root, names, changedIds);

    const bool inPlace = entries == m_listed.entries || updateListed(entries);
    if (!inPlace)
        listAnew(names, std::move(entries), changedIds);
    applyStatuses(
        m_listed.listing.sessions, m_listed.sessions, recordingId, runningIds, changedIds);
    applyStatuses(m_listed.listing.trashed, m_listed.trashed, recordingId, runningIds, changedIds);
    auto listing = m_listed.listing;
    listing.changedIds = std::move(changedIds);
    listing.inPlace = inPlace;
    return listing;
}
