#pragma once

#include <algorithm>

#include <QAbstractItemModel>
#include <QHash>
#include <QList>
#include <QString>

// An item model whose rows follow lists that AppState replaces whole (the items, the projects).
// Each new list is matched to the rows by key and applied as removes, moves, inserts and
// dataChanged, never as a reset, so views keep their selection, scroll position and expansion.
class SyncedItemModel : public QAbstractItemModel {
    Q_OBJECT

protected:
    using QAbstractItemModel::QAbstractItemModel;

    // Makes `rows`, the children of `parent`, equal to `target`, row by row. `keyOf` names a row
    // (a key may repeat); `refresh(index, row, wanted)` brings a kept row up to its new value and
    // returns whether what it shows changed; `adopt(wanted)` gives the row to insert for a new one.
    template <typename Row, typename KeyOf, typename Refresh, typename Adopt>
    void syncRows(const QModelIndex& parent, QList<Row>& rows, const QList<Row>& target,
        KeyOf keyOf, Refresh refresh, Adopt adopt);
};

template <typename Row, typename KeyOf, typename Refresh, typename Adopt>
void SyncedItemModel::syncRows(const QModelIndex& parent, QList<Row>& rows,
    const QList<Row>& target, KeyOf keyOf, Refresh refresh, Adopt adopt) {
    const auto refreshRow = [&](qsizetype i) {
        const auto at = index(i, 0, parent);
        if (refresh(at, rows[i], target[i]))
            emit dataChanged(at, index(i, columnCount(parent) - 1, parent));
    };
    // Most new lists hold the same rows in the same order (a status changed): no matching.
    if (rows.size() == target.size() && std::ranges::equal(rows, target, {}, keyOf, keyOf)) {
        for (qsizetype i = 0; i < target.size(); ++i)
            refreshRow(i);
        return;
    }

    QHash<QString, int> wanted;
    wanted.reserve(target.size());
    for (const auto& row : target)
        ++wanted[keyOf(row)];

    // Gone rows first, in runs from the bottom up, so that the rest only moves.
    for (auto last = rows.size() - 1; last >= 0;) {
        if (wanted.contains(keyOf(rows[last]))) {
            --last;
            continue;
        }
        auto first = last;
        while (first > 0 && !wanted.contains(keyOf(rows[first - 1])))
            --first;
        beginRemoveRows(parent, first, last);
        rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }

    // Rows before `i` are in place; `unplaced` counts the keys of the rows after it.
    QHash<QString, int> unplaced;
    unplaced.reserve(rows.size());
    for (const auto& row : rows)
        ++unplaced[keyOf(row)];
    for (qsizetype i = 0; i < target.size();) {
        const auto key = keyOf(target[i]);
        if (unplaced.value(key) == 0) {
            auto end = i + 1;
            while (end < target.size() && unplaced.value(keyOf(target[end])) == 0)
                ++end;
            beginInsertRows(parent, i, end - 1);
            for (auto k = i; k < end; ++k)
                rows.insert(k, adopt(target[k]));
            endInsertRows();
            i = end;
            continue;
        }
        if (keyOf(rows[i]) != key) {
            auto from = i + 1;
            while (keyOf(rows[from]) != key)
                ++from;
            beginMoveRows(parent, from, from, parent, i);
            rows.move(from, i);
            endMoveRows();
        }
        --unplaced[key];
        refreshRow(i);
        ++i;
    }

    // Surplus copies of a repeated key.
    if (rows.size() > target.size()) {
        beginRemoveRows(parent, target.size(), rows.size() - 1);
        rows.remove(target.size(), rows.size() - target.size());
        endRemoveRows();
    }
}
