#pragma once

#include <array>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "library/session_item.h"

// The library's items as last read, keyed by folder, with the stamps (modification and change
// times, size, inode) of the files each was read from. A reload stats the files of every folder
// and reads again only the folders where one of them changed; the status is derived anew each
// time, as it depends on the recording and running items too.
class SessionCache {
public:
    // The coarsest file time stamps kept by the file systems in use: a file changed within this
    // long before its stat may change again without its stamp changing, so it is read again.
    static constexpr qint64 kStampGranularityNs = 2'000'000'000;

    explicit SessionCache(qint64 settleNs = kStampGranularityNs)
        : m_settleNs(settleNs) { }

    // The items of `dirs`, in that order; folders that hold no item are left out.
    QList<SessionItem> load(const QStringList& dirs, const std::optional<QString>& recordingId,
        const QSet<QString>& runningIds);

    // The stat of one file; absent when it does not exist.
    struct FileStamp {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 size = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    // The folder itself and each file an item is read from.
    using FolderStamp = std::array<std::optional<FileStamp>, 6>;
    struct Entry {
        FolderStamp stamp;
        std::optional<SessionItem::Stored> stored; // absent: the folder holds no item
        // A file changed so recently that a later write could keep its stamp: read again.
        bool settled = false;
    };

    static FolderStamp stampOf(const QString& dir);
    bool isSettled(const FolderStamp& stamp, qint64 nowNs) const;

    qint64 m_settleNs;
    QHash<QString, Entry> m_entries;
    QThreadPool m_pool; // its own, so that long tasks of the global pool never delay a reload
};
