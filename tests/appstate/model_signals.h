/*
 * Test helper that attaches QSignalSpy objects to six of a model's change signals and keeps their
 * emissions per kind. Spies start recording when the struct is constructed, so building it just
 * before an action counts only that action's signals.
 */
#pragma once

#include <QAbstractItemModel>
#include <QSignalSpy>

// Counts what a model announces, by kind.
struct ModelSignals {
    explicit ModelSignals(const QAbstractItemModel& model)
        : inserted(&model, &QAbstractItemModel::rowsInserted)
        , removed(&model, &QAbstractItemModel::rowsRemoved)
        , moved(&model, &QAbstractItemModel::rowsMoved)
        , changed(&model, &QAbstractItemModel::dataChanged)
        , reset(&model, &QAbstractItemModel::modelReset)
        , layout(&model, &QAbstractItemModel::layoutChanged) { }

    // Counts emissions, not rows; the "about to" signals are not watched, so each change is
    // counted once by its completion signal.
    qsizetype total() const {
        return inserted.count() + removed.count() + moved.count() + changed.count() + reset.count()
            + layout.count();
    }

    QSignalSpy inserted;
    QSignalSpy removed;
    QSignalSpy moved;
    QSignalSpy changed;
    QSignalSpy reset;
    QSignalSpy layout;
};
