/*
 * Collects the change requests of each item that are not marked done, with each entry keyed by row
 * and request index and a hash of what it shows. The entries stay sorted by row. rangeOf relies on
 * that to find an item's block by binary search, and replace relies on it to swap one block in
 * place.
 */
#include "appstate/open_requests.h"

#include <algorithm>

namespace {

// The entries of the item at `row`: where they are in `entries`, and how many.
std::pair<qsizetype, qsizetype> rangeOf(const QList<OpenRequests::Entry>& entries, qsizetype row) {
    // The binary search relies on the entries being sorted by row. For example, with rows 0, 0, 2,
    // looking up row 1 gives an empty range at position 2.
    const auto found = std::ranges::equal_range(entries, row, {}, &OpenRequests::Entry::row);
    return {found.begin() - entries.cbegin(), qsizetype(found.size())};
}

} // namespace

const NoteResult::ChangeRequest& OpenRequests::Entry::in(const SessionItem& item) const {
    return item.result->changeRequests->at(index);
}

OpenRequests::OpenRequests(const QList<SessionItem>& items) {
    for (qsizetype row = 0; row < items.size(); ++row)
        append(row, items.at(row), m_entries);
}

std::span<const OpenRequests::Entry> OpenRequests::of(qsizetype row) const {
    const auto [first, count] = rangeOf(m_entries, row);
    return {m_entries.constData() + first, size_t(count)};
}

void OpenRequests::replace(qsizetype row, const SessionItem& item) {
    const auto [first, count] = rangeOf(m_entries, row);
    QList<Entry> now;
    append(row, item, now);
    // The old block is removed and the new one inserted at the same place, so the order by row
    // holds even when the count of open requests changes.
    m_entries.remove(first, count);
    for (qsizetype i = 0; i < now.size(); ++i)
        m_entries.insert(first + i, now.at(i));
}

void OpenRequests::append(qsizetype row, const SessionItem& item, QList<Entry>& entries) {
    if (!item.result || !item.result->changeRequests)
        return;
    const auto& requests = *item.result->changeRequests;
    std::optional<size_t> itemHash;
    for (qsizetype index = 0; index < requests.size(); ++index) {
        const auto& request = requests.at(index);
        if (item.doneCRs.contains(request.id))
            continue;
        // The source chip: the item's title, its project (named when the list names it) and
        // its date.
        if (!itemHash) {
            // The item's share of the hash is computed once, and only when at least one of its
            // requests is open.
            itemHash = qHashMulti(item.titleHash(), item.id, item.meta.projectId,
                item.meta.startedAt.toMSecsSinceEpoch());
        }
        entries.append(Entry{row, index,
            qHashMulti(
                *itemHash, request.id, request.title, request.priority.value_or(QString()))});
    }
}
