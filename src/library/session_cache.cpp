#include "library/session_cache.h"

#include <algorithm>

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

std::optional<SessionCache::FileStamp> statFile(const QByteArray& path) {
    struct stat info { };
    if (::stat(path.constData(), &info) != 0)
        return std::nullopt;
    return SessionCache::FileStamp{nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
        qint64(info.st_size), quint64(info.st_ino)};
}

} // namespace

SessionCache::FolderStamp SessionCache::stampOf(const QString& dir) {
    FolderStamp stamp;
    auto path = QFile::encodeName(dir);
    stamp[0] = statFile(path);
    path += '/';
    const auto folderLength = path.size();
    for (size_t i = 0; i < kItemFiles.size(); ++i) {
        path.truncate(folderLength);
        path += kItemFiles[i];
        stamp[i + 1] = statFile(path);
    }
    return stamp;
}

bool SessionCache::isSettled(const FolderStamp& stamp, qint64 nowNs) const {
    return std::ranges::all_of(stamp, [this, nowNs](const auto& file) {
        return !file || std::max(file->modifiedNs, file->changedNs) < nowNs - m_settleNs;
    });
}

QList<SessionItem> SessionCache::load(const QStringList& dirs,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    // The time is taken before any stat: a file written after it counts as unsettled.
    const auto nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;

    QList<Entry> entries(dirs.size());
    QList<int> batches;
    for (int start = 0; start < dirs.size(); start += kFoldersPerTask)
        batches.append(start);
    // Each folder is stamped before it is read, so a write during the read shows next time.
    QtConcurrent::blockingMap(&m_pool, batches, [&](int start) {
        const auto end = std::min<qsizetype>(start + kFoldersPerTask, dirs.size());
        for (auto i = start; i < end; ++i) {
            auto& entry = entries[i];
            entry.stamp = stampOf(dirs[i]);
            const auto cached = m_entries.constFind(dirs[i]);
            if (cached != m_entries.cend() && cached->settled && cached->stamp == entry.stamp) {
                entry.stored = cached->stored;
            } else {
                entry.stored = SessionItem::read(dirs[i]);
            }
            entry.settled = isSettled(entry.stamp, nowNs);
        }
    });

    QList<SessionItem> items;
    items.reserve(dirs.size());
    QHash<QString, Entry> kept;
    kept.reserve(dirs.size());
    for (qsizetype i = 0; i < dirs.size(); ++i) {
        auto& entry = entries[i];
        if (entry.stored) {
            auto item = entry.stored->item;
            item.status = SessionItem::deriveStatus(*entry.stored, recordingId, runningIds);
            items.append(std::move(item));
        }
        kept.insert(dirs[i], std::move(entry));
    }
    m_entries = std::move(kept);
    return items;
}
