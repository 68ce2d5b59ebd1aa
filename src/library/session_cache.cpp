#include "library/session_cache.h"

#include <algorithm>

#include <dirent.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QFile>
#include <QtConcurrent/QtConcurrentMap>

namespace {

// Every file SessionItem::read looks at.
constexpr std::array kItemFiles{
    "session.json", "status", "output.txt", "result.json", "state.json"};

// Folders a thread stats and reads in one go: small enough to spread a reload over the cores.
constexpr int kFoldersPerTask = 64;

qint64 nanoseconds(const timespec& time) {
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// `follow`: through a symbolic link to what it points at.
std::optional<SessionCache::FileStamp> statFile(const QByteArray& path, bool follow) {
    struct stat info { };
    if ((follow ? ::stat(path.constData(), &info) : ::lstat(path.constData(), &info)) != 0)
        return std::nullopt;
    return SessionCache::FileStamp{nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
        qint64(info.st_size), quint64(info.st_ino), unsigned(info.st_mode)};
}

bool isFolder(const std::optional<SessionCache::FileStamp>& stamp) {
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

} // namespace

SessionCache::FolderStamp SessionCache::stampOf(const QString& dir) {
    FolderStamp stamp;
    auto path = QFile::encodeName(dir);
    // The folder itself is never followed: a link in place of an item folder is no item.
    stamp[0] = statFile(path, false);
    if (!isFolder(stamp[0]))
        return stamp;
    path += '/';
    const auto folderLength = path.size();
    for (size_t i = 0; i < kItemFiles.size(); ++i) {
        path.truncate(folderLength);
        path += kItemFiles[i];
        stamp[i + 1] = statFile(path, true);
    }
    return stamp;
}

bool SessionCache::isSettled(const FolderStamp& stamp, qint64 nowNs) const {
    return std::ranges::all_of(stamp, [this, nowNs](const auto& file) {
        return !file || std::max(file->modifiedNs, file->changedNs) < nowNs - m_settleNs;
    });
}

QList<SessionCache::EntryPointer> SessionCache::refresh(const QStringList& dirs) {
    // The time is taken before any stat: a file written after it counts as unsettled.
    const auto nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;

    QList<EntryPointer> entries(dirs.size());
    QList<qsizetype> batches;
    for (qsizetype start = 0; start < dirs.size(); start += kFoldersPerTask)
        batches.append(start);
    // Each folder is stamped before it is read, so a write during the read shows next time.
    QtConcurrent::blockingMap(&m_pool, batches, [&](qsizetype start) {
        const auto end = std::min(start + kFoldersPerTask, dirs.size());
        for (auto i = start; i < end; ++i) {
            auto stamp = stampOf(dirs[i]);
            const auto cached = m_entries.value(dirs[i]);
            if (cached && cached->settled && cached->stamp == stamp) {
                entries[i] = cached;
                continue;
            }
            auto entry = std::make_shared<Entry>();
            if (isFolder(stamp[0]))
                entry->stored = SessionItem::read(dirs[i]);
            entry->settled = isSettled(stamp, nowNs);
            entry->stamp = stamp;
            entries[i] = std::move(entry);
        }
    });

    // Updated in place: only new, changed and vanished folders touch the table.
    QSet<QString> listed(dirs.cbegin(), dirs.cend());
    m_entries.removeIf([&](const auto& entry) { return !listed.contains(entry.key()); });
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        auto& slot = m_entries[dirs[i]];
        if (slot != entries[i])
            slot = entries[i];
    }
    return entries;
}

void SessionCache::applyStatuses(QList<SessionItem>& items,
    const QList<const SessionItem::Stored*>& stored, const std::optional<QString>& recordingId,
    const QSet<QString>& runningIds) {
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto status = SessionItem::deriveStatus(*stored[i], recordingId, runningIds);
        if (items.at(i).status != status)
            items[i].status = status;
    }
}

SessionCache::Listing SessionCache::list(const QString& root,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    QStringList dirs;
    for (const auto& name : folderNames(root))
        dirs.append(root + u'/' + name);
    auto entries = refresh(dirs);

    if (entries != m_listed.entries) {
        QList<const SessionItem::Stored*> items;
        items.reserve(entries.size());
        for (const auto& entry : entries) {
            if (entry->stored)
                items.append(&*entry->stored);
        }
        std::ranges::stable_sort(items, [](const auto* a, const auto* b) {
            return a->item.meta.startedAt > b->item.meta.startedAt;
        });
        Listed listed;
        for (const auto* stored : items) {
            const bool trashed = stored->item.meta.trashed.value_or(false);
            (trashed ? listed.trashed : listed.sessions).append(stored);
            (trashed ? listed.listing.trashed : listed.listing.sessions).append(stored->item);
        }
        listed.entries = std::move(entries);
        m_listed = std::move(listed);
    }
    applyStatuses(m_listed.listing.sessions, m_listed.sessions, recordingId, runningIds);
    applyStatuses(m_listed.listing.trashed, m_listed.trashed, recordingId, runningIds);
    return m_listed.listing;
}
