#pragma once

#include <span>

#include <QList>

#include "library/session_item.h"

// The open change requests of a list of items, in the list's order, each with its item's row
// and a hash of what a to-do row shows of it. AppState finds them with each listing, on the
// listing's thread, so that the to-do lists follow a reload without walking the library.
class OpenRequests {
public:
    struct Entry {
        qsizetype row = 0; // of its item in the list
        qsizetype index = 0; // of the request in its item's change requests
        // Of the request's id, title and priority and its item's id, title, project and date:
        // equal hashes show the same row, in one interface language and with the same project
        // names.
        size_t hash = 0;

        // The request itself, in its item.
        const NoteResult::ChangeRequest& in(const SessionItem& item) const;
        bool operator==(const Entry&) const = default;
    };

    OpenRequests() = default;
    explicit OpenRequests(const QList<SessionItem>& items);

    const QList<Entry>& entries() const { return m_entries; }
    // The entries of the item at `row`.
    std::span<const Entry> of(qsizetype row) const;
    // Finds the item's entries again after it changed where it stands, at `row`.
    void replace(qsizetype row, const SessionItem& item);

private:
    static void append(qsizetype row, const SessionItem& item, QList<Entry>& entries);

    QList<Entry> m_entries; // in the order of their rows
};
