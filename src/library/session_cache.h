#pragma once

#include <array>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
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

    // The items of the folders in `root` (symbolic links and files are no items), newest first
    // and split by the trashed flag; items with the same start time keep the order of their
    // folder names.
    struct Listing {
        QList<SessionItem> sessions; // not trashed
        QList<SessionItem> trashed;
    };
    Listing list(const QString& root, const std::optional<QString>& recordingId,
        const QSet<QString>& runningIds);

    // The stat of one file; absent when it does not exist.
    struct FileStamp {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        qint64 size = 0;
        quint64 inode = 0;
        unsigned mode = 0;
        bool operator==(const FileStamp&) const = default;
    };

private:
    // The folder itself and each file an item is read from.
    using FolderStamp = std::array<std::optional<FileStamp>, 6>;
    struct Entry {
        FolderStamp stamp;
        std::optional<SessionItem::Stored> stored; // absent: the folder holds no item
        // False while a file changed so recently that a later write could keep its stamp.
        bool settled = false;
    };
    using EntryPointer = std::shared_ptr<const Entry>;

    // The entries of `dirs`, reusing the cached ones whose stamps are unchanged; the cache then
    // holds exactly these.
    QList<EntryPointer> refresh(const QStringList& dirs);
    // Sets each item's status where it differs; an unchanged list stays shared.
    static void applyStatuses(QList<SessionItem>& items,
        const QList<const SessionItem::Stored*>& stored, const std::optional<QString>& recordingId,
        const QSet<QString>& runningIds);
    static FolderStamp stampOf(const QString& dir);
    bool isSettled(const FolderStamp& stamp, qint64 nowNs) const;

    qint64 m_settleNs;
    QHash<QString, EntryPointer> m_entries;
    // The last listing with the entries it was made of: while they stay the same, only the
    // statuses can change and the lists are handed out again without a copy.
    struct Listed {
        QList<EntryPointer> entries;
        QList<const SessionItem::Stored*> sessions; // beside listing.sessions
        QList<const SessionItem::Stored*> trashed;
        Listing listing;
    } m_listed;
    QThreadPool m_pool; // its own, so that long tasks of the global pool never delay a reload
};
