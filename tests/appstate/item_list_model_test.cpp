/*
 * Checks that ItemListModel follows library reloads with row-level signals rather than a reset,
 * keeps persistent indexes on rows whose folders survive, and reports an edit as a single
 * dataChanged. writeItems rewrites the session folders on disk, but an AppState built earlier only
 * sees them after reloadSessions. So each test writes items, builds state and model, points a
 * ModelSignals spy at the model, then triggers the change. QAbstractItemModelTester in fatal mode
 * aborts on any inconsistent signal sequence the model emits along the way.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QPersistentModelIndex>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "appstate/model_signals.h"
#include "library/paths.h"
#include "support/library_fixture.h"

using namespace LibraryFixture;

namespace {

// Start time of the item at position 0; each later position starts one minute earlier, so position
// order is newest-first order.
const QDateTime kNewest(QDate(2024, 3, 2), QTime(9, 0), Qt::UTC);

// Replaces the library's items by `ids`, newest first, and returns their folders' names. A
// repeated id gets a folder of its own, which it is listed under.
QStringList writeItems(const QStringList& ids) {
    // Clearing the sessions directory first makes the written ids the whole library, so items from
    // an earlier call cannot linger.
    QDir(Paths::sessions()).removeRecursively();
    QHash<QString, int> seen;
    QStringList folders;
    for (qsizetype position = 0; position < ids.size(); ++position) {
        const auto& id = ids[position];
        // The n-th repeat of an id gets n tildes, so {"a","b","a"} yields folders "a", "b", "a~";
        // seen[id] starts at zero for a new id.
        folders.append(id + QString(seen[id]++, u'~'));
        writeItem(folders.last(), "p", std::nullopt, kNewest.addSecs(-60 * position),
            [&](SessionMeta& meta) { meta.id = id; });
    }
    return folders;
}

// Reads IdRole row by row; the tests compare it with folder names, so a repeated id is expected to
// show under its own folder.
QStringList rowIds(const QAbstractItemModel& model) {
    QStringList ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids.append(model.index(row, 0).data(ItemListModel::IdRole).toString());
    return ids;
}

class ItemListModelTest : public ::testing::Test {
protected:
    void SetUp() override { writeConfig(configWith({project("p", "Projekt")})); }
};

TEST_F(ItemListModelTest, FollowsEveryReloadRowByRowAndKeepsRowsTheViewHolds) {
    const struct {
        const char* name;
        QStringList before;
        QStringList after;
    } cases[] = {
        {"reordered", {"a", "b", "c", "d"}, {"d", "b", "a", "c"}},
        {"rotated", {"a", "b", "c", "d"}, {"b", "c", "d", "a"}},
        {"new, gone and moved", {"a", "b", "c", "d"}, {"e", "d", "b", "f"}},
        {"all new", {"a", "b"}, {"c", "d"}},
        {"from empty", {}, {"a", "b"}},
        {"to empty", {"a", "b"}, {}},
        {"repeated id grows", {"a", "b"}, {"a", "b", "a"}},
        {"repeated id shrinks", {"a", "a", "b"}, {"b", "a"}},
    };
    // Each case starts from a fresh AppState and model, so no case depends on what an earlier one
    // left loaded.
    for (const auto& c : cases) {
        const auto before = writeItems(c.before);
        AppState state;
        ItemListModel model(state);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        ASSERT_EQ(rowIds(model), before) << c.name;
        // Persistent indexes taken before the reload are what a view would hold; the model must
        // move or invalidate them as rows change.
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held.append(model.index(row, 0));

        const auto after = writeItems(c.after);
        // The spy is created after the files are rewritten, so it counts only what reloadSessions
        // announces.
        const ModelSignals announced(model);
        state.reloadSessions();
        EXPECT_EQ(rowIds(model), after) << c.name;
        // Zero resets means the change was expressed through inserts, removals, moves or data
        // changes, which is what keeps held indexes meaningful.
        EXPECT_EQ(announced.reset.count(), 0) << c.name;

        // A held row follows its item while its folder stays.
        for (qsizetype i = 0; i < held.size(); ++i) {
            // Matching is by folder: in "repeated id shrinks" the before folders are "a", "a~",
            // "b" and the after folders are "b", "a", so the index held on "a~" must become
            // invalid while "a" and "b" stay valid.
            EXPECT_EQ(held[i].isValid(), after.contains(before[i]))
                << c.name << ": " << before[i].toStdString();
            if (held[i].isValid())
                EXPECT_EQ(held[i].data(ItemListModel::IdRole).toString(), before[i]) << c.name;
        }
    }
}

TEST_F(ItemListModelTest, ReloadWithNothingChangedSaysNothing) {
    writeItems({"a", "b", "c"});
    AppState state;
    ItemListModel model(state);
    const ModelSignals announced(model);
    state.reloadSessions();
    // total() includes dataChanged and layoutChanged, so an unchanged reload must not re-announce
    // even row data.
    EXPECT_EQ(announced.total(), 0);
}

TEST_F(ItemListModelTest, AnEditChangesOnlyItsRowAndTrashMovesItBetweenTheLists) {
    writeItems({"a", "b", "c"});
    AppState state;
    ItemListModel items(state);
    ItemListModel trash(state, ItemListModel::Source::trash);
    QAbstractItemModelTester itemsTester(
        &items, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester trashTester(
        &trash, QAbstractItemModelTester::FailureReportingMode::Fatal);

    const ModelSignals announced(items);
    state.setTitle(QStringLiteral("Nowy"), *state.item("b"));
    // Exactly one signal of any kind, and it is a dataChanged on row 1, where b sits as the
    // second-newest item.
    EXPECT_EQ(announced.total(), 1);
    ASSERT_EQ(announced.changed.count(), 1);
    // QSignalSpy stores each emission as a list of arguments; argument 0 of dataChanged is the
    // top-left index.
    EXPECT_EQ(announced.changed.first().at(0).value<QModelIndex>().row(), 1);
    const auto row = items.index(1, 0);
    EXPECT_EQ(row.data().toString(), QStringLiteral("Nowy"));
    EXPECT_EQ(row.data(ItemListModel::ItemRole).value<SessionItem>(), *state.item("b"));
    EXPECT_EQ(row.data(ItemListModel::StatusRole).value<SessionStatus>(), state.item("b")->status);
    EXPECT_EQ(row.data(ItemListModel::StartedAtRole).toDateTime(), kNewest.addSecs(-60));
    EXPECT_EQ(row.data(ItemListModel::ProjectIdRole).toString(), QStringLiteral("p"));
    // b was written without a group, so the role is expected to give an empty string.
    EXPECT_EQ(row.data(ItemListModel::GroupIdRole).toString(), QString());
    EXPECT_EQ(row.data(ItemListModel::KindRole).toString(), QStringLiteral("text"));

    // b is rewritten under the same folder and start time with only the trashed flag set, so the
    // reload moves it from one source to the other.
    writeItem("b", "p", std::nullopt, kNewest.addSecs(-60),
        [](SessionMeta& meta) { meta.trashed = true; });
    state.reloadSessions();
    EXPECT_EQ(rowIds(items), QStringList({"a", "c"}));
    EXPECT_EQ(rowIds(trash), QStringList({"b"}));
}

} // namespace
