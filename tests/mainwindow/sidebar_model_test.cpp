/*
 * Tests SidebarModel on the SidebarLibrary fixture: the order and keys of its rows, what each role
 * returns, how it follows changes to the AppState through row-level signals, the keys that open
 * the tree above a place, and drag and drop. Most tests use SidebarRows, which builds a model over
 * the fixture's state and attaches a QAbstractItemModelTester that aborts on any broken model
 * contract while the test changes the state. outline flattens the model into indented key lines,
 * so whole tree shapes compare as string lists.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>

#include "appstate/item_drag.h"
#include "appstate/sidebar_model.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "sidebar_library.h"
#include "support/library_fixture.h"

namespace {

using Kind = SidebarModel::Kind;
using AIMark = SidebarModel::AIMark;

// The rows as "key" lines, children indented, from the model.
QStringList outline(
    const QAbstractItemModel& model, const QModelIndex& parent = {}, int depth = 0) {
    // Walks depth-first, each row followed by its children, with two spaces per level. For
    // example, g-mid, under g-top under alfa, appears as four spaces and then g:g-mid.
    QStringList lines;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const auto index = model.index(row, 0, parent);
        lines.append(QString(depth * 2, u' ') + index.data(SidebarModel::KeyRole).toString());
        lines += outline(model, index, depth + 1);
    }
    return lines;
}

class SidebarRows : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        model = std::make_unique<SidebarModel>(*state);
        // Attached right after the model, so it checks every signal the test's state changes
        // cause. Fatal aborts at the first violation.
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    // Rows are found by their key strings, such as p:alfa for a topic, g:g-low for a group and
    // i:i-ready for an item.
    QModelIndex row(const QString& key) const { return model->indexOf(key); }
    QVariant value(const QString& key, int role) const { return row(key).data(role); }

    std::unique_ptr<SidebarModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

} // namespace

// The fixed rows home, inbox, ask and the topics caption come first, then each topic with its
// groups nested by parent, and trash last. Within a place, groups come before items: under alfa,
// g-off comes before i-done.
TEST_F(SidebarRows, PlacesCaptionTopicTreesAndTrashInOrder) {
    EXPECT_EQ(outline(*model),
        QStringList({"home", "inbox", "ask", "topics", "p:alfa", "  g:g-top", "    g:g-mid",
            "      g:g-low", "        i:i-ready", "      i:i-error", "    i:i-local", "  g:g-off",
            "  i:i-done", "p:beta", "  i:i-beta", "p:gamma", "trash"}));
    // The badge counts the two inbox items. Home has no badge at all, so it returns an invalid
    // QVariant rather than zero.
    EXPECT_EQ(value("inbox", SidebarModel::BadgeRole), QVariant(2));
    EXPECT_EQ(value("trash", SidebarModel::TrailingRole).toString(), QStringLiteral("3"))
        << "the number of entries";
    EXPECT_FALSE(value("home", SidebarModel::BadgeRole).isValid());
    EXPECT_EQ(value("ask", Qt::DisplayRole).toString(), QStringLiteral("Zapytaj…"));
    EXPECT_EQ(value("ask", SidebarModel::IconRole).toString(), QStringLiteral("sparkles"));
    EXPECT_EQ(value("p:alfa", Qt::DisplayRole).toString(), QStringLiteral("Alfa & Co"));
    // Consistent with a topic at level 0: g-top is at 1, g-mid at 2 and g-low at 3, with i-ready
    // one deeper at 4.
    EXPECT_EQ(value("g:g-low", SidebarModel::LevelRole).toInt(), 3);
    EXPECT_EQ(value("i:i-ready", SidebarModel::LevelRole).toInt(), 4);
    EXPECT_EQ(value("i:i-error", SidebarModel::DropPlaceRole).value<Place>(),
        (Place{QStringLiteral("alfa"), QStringLiteral("g-mid")}))
        << "an item row files drops into the place it hangs under";
    // Gamma holds nothing and g-off holds no item, so neither reports children.
    EXPECT_TRUE(value("p:alfa", SidebarModel::HasChildrenRole).toBool());
    EXPECT_FALSE(value("p:gamma", SidebarModel::HasChildrenRole).toBool());
    EXPECT_FALSE(value("g:g-off", SidebarModel::HasChildrenRole).toBool());
}

// Filing both inbox items into gamma empties the inbox and gives gamma children, which the last
// check relies on.
TEST_F(SidebarRows, OptionalRowsFollowTheLibrary) {
    // An empty inbox and an empty trash leave their rows out; a local default turns Ask into
    // search.
    for (const auto& id : {QStringLiteral("i-inbox1"), QStringLiteral("i-inbox2")})
        state->assign(*state->item(id), QStringLiteral("gamma"), std::nullopt);
    state->updateConfig([](AppConfig& config) {
        config.trash = QList<TrashEntry>{};
        config.aiMode = AIMode::local;
    });
    // Empty places drop their rows rather than showing zero.
    EXPECT_FALSE(row("inbox").isValid());
    EXPECT_FALSE(row("trash").isValid());
    EXPECT_EQ(value("ask", Qt::DisplayRole).toString(), QStringLiteral("Szukaj…"));
    EXPECT_EQ(value("ask", SidebarModel::IconRole).toString(), QStringLiteral("magnifyingglass"));
    EXPECT_TRUE(value("p:gamma", SidebarModel::HasChildrenRole).toBool());
}

// Favourites appear in the order they were toggled, keyed f:0 and f:1, right after ask and under
// their own caption.
TEST_F(SidebarRows, FavouritesFollowTheConfigurationInItsOrder) {
    EXPECT_FALSE(row("favorites").isValid()) << "no caption without favourites";
    state->toggleFavorite(Nav::item(QStringLiteral("i-error")));
    state->toggleFavorite(Nav::project(QStringLiteral("beta")));
    // A group id the library doesn't have.
    state->toggleFavorite(Nav::group(QStringLiteral("gone")));
    EXPECT_EQ(
        outline(*model).mid(0, 6), QStringList({"home", "inbox", "ask", "favorites", "f:0", "f:1"}))
        << "a favourite whose page is gone is left out";
    EXPECT_EQ(value("favorites", Qt::DisplayRole).toString(), QStringLiteral("ULUBIONE"));
    EXPECT_EQ(value("f:0", Qt::DisplayRole).toString(), QStringLiteral("Umowa ramowa"));
    EXPECT_EQ(value("f:1", SidebarModel::NavRole).value<Nav>(), Nav::project("beta"));
    EXPECT_EQ(value("f:1", SidebarModel::KindRole).value<Kind>(), Kind::favorite);

    // A favourite of the page shown is selected together with the tree row.
    state->setNav(Nav::project(QStringLiteral("beta")));
    EXPECT_TRUE(value("f:1", SidebarModel::SelectedRole).toBool());
    EXPECT_TRUE(value("p:beta", SidebarModel::SelectedRole).toBool());
    EXPECT_FALSE(value("f:0", SidebarModel::SelectedRole).toBool());

    // Toggling i-error again removes it. Keys are positions, so Beta moves up to f:0 and f:1 no
    // longer exists.
    state->toggleFavorite(Nav::item(QStringLiteral("i-error")));
    EXPECT_EQ(value("f:0", Qt::DisplayRole).toString(), QStringLiteral("Beta"));
    EXPECT_FALSE(row("f:1").isValid());
}

// Each case gives a row, the mark it should carry and its help text. Alfa carries the on mark.
// Beta, g-off and i-local carry off. Rows that follow their parent's setting carry none.
TEST_F(SidebarRows, AIMarksShowWhereAPlaceStaysLocalInsideClaude) {
    struct Case {
        const char* key;
        AIMark mark;
        const char* help;
    };
    const Case cases[] = {
        {"p:alfa", AIMark::on, "Analiza AI: Claude (chmura)"},
        {"p:beta", AIMark::off, "Tylko lokalnie — analiza AI wyłączona"},
        {"g:g-off", AIMark::off, "Grupa tylko lokalnie — analiza AI wyłączona"},
        {"g:g-top", AIMark::none, ""}, {"i:i-local", AIMark::off, "Ten materiał tylko lokalnie"},
        {"i:i-done", AIMark::none, ""},
        {"i:i-beta", AIMark::none, ""}, // local inside a local topic: nothing to point out
    };
    for (const auto& [key, mark, help] : cases) {
        EXPECT_EQ(value(key, SidebarModel::AIMarkRole).value<AIMark>(), mark) << key;
        EXPECT_EQ(value(key, SidebarModel::AIMarkHelpRole).toString(), QString::fromUtf8(help))
            << key;
    }
    EXPECT_EQ(
        value("i:i-ready", SidebarModel::StatusRole).value<SessionStatus>(), SessionStatus::ready);
    EXPECT_EQ(
        value("i:i-error", SidebarModel::StatusRole).value<SessionStatus>(), SessionStatus::error);
}

// The persistent index is taken before the changes. It must still reach i-ready after the item's
// group is renamed and moved to another topic, which holds only if the model updates rows in place
// instead of resetting.
TEST_F(SidebarRows, FollowsChangesRowByRowWithoutAReset) {
    const QPersistentModelIndex ready = row("i:i-ready");
    QSignalSpy reset(model.get(), &QAbstractItemModel::modelReset);
    QSignalSpy layout(model.get(), &QAbstractItemModel::layoutChanged);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

    state->renameGroup(QStringLiteral("g-low"), QStringLiteral("Aneksy 2024"));
    state->setNav(Nav::item(QStringLiteral("i-ready")));
    EXPECT_TRUE(ready.data(SidebarModel::SelectedRole).toBool());
    // Moving g-low under beta carries i-ready with it, and the persistent index still reports the
    // item as selected.
    state->moveGroup(QStringLiteral("g-low"), QStringLiteral("beta"), std::nullopt);
    EXPECT_EQ(value("g:g-low", Qt::DisplayRole).toString(), QStringLiteral("Aneksy 2024"));
    EXPECT_EQ(model->parent(row("g:g-low")), row("p:beta"));
    state->setNav(Nav::home());
    EXPECT_TRUE(value("home", SidebarModel::SelectedRole).toBool());
    EXPECT_FALSE(value("i:i-ready", SidebarModel::SelectedRole).toBool());

    // All of these changes must arrive without modelReset or layoutChanged, and at least one
    // dataChanged must have fired.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(layout.count(), 0);
    EXPECT_GT(changed.count(), 0);
}

TEST_F(SidebarRows, AReloadOfItemsThatStayInPlaceUpdatesOnlyTheirRows) {
    const QPersistentModelIndex ready = row("i:i-ready");
    state->setNav(Nav::item(QStringLiteral("i-ready")));
    // Statuses are rewritten on disk before the spies start, so only the reload's own signals are
    // counted.
    LibraryFixture::writeStatus(QStringLiteral("i-ready"), "error");
    LibraryFixture::writeStatus(QStringLiteral("i-done"), "ready");
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    state->reloadSessions();

    EXPECT_EQ(ready.data(SidebarModel::StatusRole).value<SessionStatus>(), SessionStatus::error);
    EXPECT_TRUE(ready.data(SidebarModel::SelectedRole).toBool());
    EXPECT_EQ(
        value("i:i-done", SidebarModel::StatusRole).value<SessionStatus>(), SessionStatus::ready);
    EXPECT_EQ(inserted.count() + removed.count(), 0);
    // Collects the key of the first index in every dataChanged emission. Only the two items whose
    // status changed may be named, so no other row is told to repaint.
    QSet<QString> told;
    for (const auto& signal : changed)
        told.insert(signal.at(0).value<QModelIndex>().data(SidebarModel::KeyRole).toString());
    EXPECT_EQ(told, (QSet<QString>{"i:i-ready", "i:i-done"}));
}

// pathKeys lists the ancestors from the topic down. An inbox item gives p:_inbox, while a missing
// group and home give nothing.
TEST_F(SidebarRows, PathKeysOpenTheTreeAboveAPlace) {
    EXPECT_EQ(model->pathKeys(Nav::item(QStringLiteral("i-ready"))),
        QStringList({"p:alfa", "g:g-top", "g:g-mid", "g:g-low"}))
        << "an item opens its group too";
    EXPECT_EQ(model->pathKeys(Nav::group(QStringLiteral("g-low"))),
        QStringList({"p:alfa", "g:g-top", "g:g-mid"}))
        << "a group opens only the rows above it";
    EXPECT_EQ(model->pathKeys(Nav::project(QStringLiteral("beta"))), QStringList({"p:beta"}));
    EXPECT_EQ(model->pathKeys(Nav::item(QStringLiteral("i-inbox1"))), QStringList({"p:_inbox"}));
    EXPECT_TRUE(model->pathKeys(Nav::group(QStringLiteral("gone"))).isEmpty());
    EXPECT_TRUE(model->pathKeys(Nav::home()).isEmpty());
}

TEST_F(SidebarRows, DropsFileOnlyItemsDraggedInsideThisProcess) {
    const auto drop = [&](const QMimeData& data, const QString& onto) {
        // Row and column -1 drop onto the given row itself rather than between its children.
        return model->dropMimeData(&data, Qt::MoveAction, -1, -1, row(onto));
    };
    EXPECT_TRUE(model->mimeTypes().contains(ItemDrag::mimeType()));
    EXPECT_TRUE(model->mimeTypes().contains(QStringLiteral("text/uri-list")));
    EXPECT_EQ(model->flags(row("i:i-ready")) & Qt::ItemIsDragEnabled, Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(row("p:alfa")) & Qt::ItemIsDragEnabled);
    EXPECT_FALSE(model->flags(row("home")) & Qt::ItemIsDropEnabled);
    EXPECT_EQ(model->mimeData({row("p:alfa")}), nullptr) << "a topic row carries nothing";

    // A payload naming another process, or bare text, moves nothing: the row's place takes it
    // as any other drop (an item row's place being the item's own).
    QMimeData foreign;
    // The payload's first line names a process other than this one.
    foreign.setData(ItemDrag::mimeType(), "someone-else\ni-ready");
    QMimeData text;
    text.setText(QStringLiteral("twf-item:i-ready"));
    // Home accepts no drops, not even text.
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::CopyAction, -1, -1, row("home")));
    // Both drops are accepted even though neither moves an item. Their effect shows up in
    // drop.log, which is polled for up to five seconds.
    EXPECT_TRUE(drop(foreign, "p:gamma"));
    EXPECT_TRUE(drop(text, "i:i-error"));
    const auto dropLog = [] {
        const auto log = FileIO::readBytes(Paths::root() + "/drop.log");
        return log ? QString::fromUtf8(*log).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropLog().size() == 2; }, 5000));
    // gamma/- is the topic with no group. The text dropped on i:i-error went to that row's place,
    // alfa/g-mid, counted as one text and no moves.
    EXPECT_TRUE(dropLog().at(0).contains(" target=gamma/- "));
    EXPECT_TRUE(dropLog().at(1).contains(" target=alfa/g-mid "));
    EXPECT_TRUE(dropLog().at(1).endsWith(" texts=1 moves=0"));
    // i-ready is still in alfa, so the foreign payload moved nothing.
    EXPECT_EQ(state->item(QStringLiteral("i-ready"))->meta.projectId, QStringLiteral("alfa"));

    // An item row's own payload files it; an inbox item dropped onto an item row lands in
    // that row's group.
    std::unique_ptr<QMimeData> dragged(model->mimeData({row("i:i-ready")}));
    ASSERT_TRUE(dragged);
    EXPECT_TRUE(drop(*dragged, "p:gamma"));
    EXPECT_EQ(state->item(QStringLiteral("i-ready"))->meta.projectId, QStringLiteral("gamma"));
    dragged.reset(ItemDrag::encode({QStringLiteral("i-inbox1")}));
    // Trash refuses item drops.
    EXPECT_FALSE(model->canDropMimeData(dragged.get(), Qt::MoveAction, -1, -1, row("trash")));
    EXPECT_TRUE(drop(*dragged, "i:i-error"));
    const auto moved = state->item(QStringLiteral("i-inbox1"));
    EXPECT_EQ(moved->meta.projectId, QStringLiteral("alfa"));
    EXPECT_EQ(moved->meta.groupId, QStringLiteral("g-mid"));
    // The badge falls from 2 to 1, and i-inbox1 now has a row of its own under g-mid.
    EXPECT_EQ(value("inbox", SidebarModel::BadgeRole), QVariant(1));
    EXPECT_TRUE(row("i:i-inbox1").isValid());
}

// A model with a view attached but nothing expanded is changed by a status reload, an assignment
// and a new group. Its outline and statuses must then equal those of a model built fresh from the
// final state.
TEST_F(SidebarLibrary, ItemRowsOfUnopenedPlacesAreMadeFromTheItemsAsTheyAreWhenAskedFor) {
    // Only a view of the topics asks for rows: the items' rows wait while the library changes
    // in place, by moves and by a new group before them.
    SidebarModel lazy(*state);
    QTreeView view;
    view.setModel(&lazy);
    // hasChildren answers before any item rows exist: beta has its item, while gamma has none.
    EXPECT_TRUE(lazy.hasChildren(lazy.indexOf(QStringLiteral("p:beta"))));
    EXPECT_FALSE(lazy.hasChildren(lazy.indexOf(QStringLiteral("p:gamma"))));
    LibraryFixture::writeStatus(QStringLiteral("i-ready"), "error");
    state->reloadSessions();
    state->assign(*state->item(QStringLiteral("i-inbox1")), QStringLiteral("beta"), std::nullopt);
    LibraryFixture::writeStatus(QStringLiteral("i-beta"), "error");
    state->reloadSessions();
    ASSERT_TRUE(state->addGroup(QStringLiteral("beta"), std::nullopt, QStringLiteral("Nowa")));

    // A model built only now, from the same final state, serves as the reference.
    const SidebarModel fresh(*state);
    EXPECT_EQ(outline(lazy), outline(fresh));
    for (const auto* id : {"i:i-ready", "i:i-beta", "i:i-inbox1", "i:i-done"}) {
        EXPECT_EQ(lazy.indexOf(QString::fromUtf8(id)).data(SidebarModel::StatusRole),
            fresh.indexOf(QString::fromUtf8(id)).data(SidebarModel::StatusRole))
            << id;
    }
    EXPECT_EQ(lazy.indexOf(QStringLiteral("i:i-ready"))
                  .data(SidebarModel::StatusRole)
                  .value<SessionStatus>(),
        SessionStatus::error);
    // Attached last, so its checks run against the lazy model after every row above has been asked
    // for.
    QAbstractItemModelTester tester(&lazy, QAbstractItemModelTester::FailureReportingMode::Fatal);
}
