#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QThreadPool>

#include "library/session_item.h"

// The library's items as last read, keyed by folder, with the stamp (modification and change
// times, inode) of the folder each was read from. Every writer of item files, this application
// and the processing script alike, replaces a file by renaming a new one over it, which stamps
// the folder anew: a reload stats each folder once and reads again only the folders whose stamp
// changed. The status is derived anew each time, as it depends on the recording and running
// items too.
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
    //
    // Each item is listed under an id that no other item of either list has, so that every
    // lookup by id reaches one folder. It is its record's id, unless the records of several
    // folders hold that id (a folder copied in a file manager): the folder named as the id keeps
    // it, failing that the first of them by name, and each other one is listed under its folder's
    // name ("-2", "-3", … added while another record holds that). Only the folder names and the
    // records decide it, so the same folders are listed under the same ids after every reload.
    struct Listing {
        QList<SessionItem> sessions; // not trashed
        QList<SessionItem> trashed;
        // The ids of the items read again, come or gone since the last listing, listed under
        // another id, or whose status changed.
        QSet<QString> changedIds;
        // True when both lists hold the items of the last listing in its order: only the
        // items of changedIds differ.
        bool inPlace = false;
        // The position of each item of `sessions`, by id.
        QHash<QString, qsizetype> sessionRows;
    };
    Listing list(const QString& root, const std::optional<QString>& recordingId,
        const QSet<QString>& runningIds);

    // The stat of an item folder; absent when it does not exist.
    struct FolderStamp {
        qint64 modifiedNs = 0;
        qint64 changedNs = 0;
        quint64 inode = 0;
        unsigned mode = 0;
        bool operator==(const FolderStamp&) const = default;
    };

private:
    struct Entry {
        std::optional<FolderStamp> stamp;
        std::optional<SessionItem::Stored> stored; // absent: the folder holds no item
        // False while a file changed so recently that a later write could keep its stamp.
        bool settled = false;
    };
    using EntryPointer = std::shared_ptr<const Entry>;

    // The entries of the folders `names` of `root`, reusing the cached ones whose stamps are
    // unchanged; the cache then holds exactly these. Adds the ids of the items that came, went
    // or were read again to `changedIds`.
    QList<EntryPointer> refresh(
        const QString& root, const QStringList& names, QSet<QString>& changedIds);
    // Replaces the items of changed entries in the last listing where each keeps its place and
    // its record's id; false when the listing has to be made anew.
    bool updateListed(const QList<EntryPointer>& entries);
    // Makes the last listing anew from `entries`, the entries of the folders `names`; adds the
    // ids of the items listed under another id than before to `changedIds`.
    void listAnew(const QStringList& names, QList<EntryPointer> entries, QSet<QString>& changedIds);
    // The id the last listing lists the item of folder `name` under, `stored` being its entry.
    QString listedId(const QString& name, const SessionItem::Stored& stored) const;
    // Sets each item's status where it differs, adding its id to `changedIds`; an unchanged
    // list stays shared.
    static void applyStatuses(QList<SessionItem>& items,
        const QList<const SessionItem::Stored*>& stored, const std::optional<QString>& recordingId,
        const QSet<QString>& runningIds, QSet<QString>& changedIds);
    bool isSettled(const std::optional<FolderStamp>& stamp, qint64 nowNs) const;
    // Calls `work` for 0…count-1, spread over the pool in batches of `batchSize` when there is
    // more than one batch.
    void inBatches(
        qsizetype count, qsizetype batchSize, const std::function<void(qsizetype)>& work);

    qint64 m_settleNs;
    QString m_root; // the folder the entries are of
    QHash<QString, EntryPointer> m_entries; // by folder name
    // The last listing with the entries it was made of: while they stay the same, only the
    // statuses can change and the lists are handed out again without a copy.
    struct Listed {
        QList<EntryPointer> entries;
        QList<const SessionItem::Stored*> sessions; // beside listing.sessions
        QList<const SessionItem::Stored*> trashed;
        // By folder name, the items listed under an id other than their record's.
        QHash<QString, QString> ownIds;
        Listing listing;
    } m_listed;
    QThreadPool m_pool; // its own, so that long tasks of the global pool never delay a reload
};
