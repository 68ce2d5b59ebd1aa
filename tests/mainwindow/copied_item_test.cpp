/*
 * Builds a library where one item's folder was copied under a new name with its session.json byte
 * for byte, then checks that the item list, item page, context menu and trash page act on the
 * copy's own folder. SetUp writes the config and the original item, then copies only session.json
 * into the copy's folder. The test runs in order: paint and check the list rows, click the copy,
 * open its menu and move it to the trash, then delete it from the trash page. After each
 * destructive step it compares the original's record bytes and folder with what they were before.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "itempage/item_page.h"
#include "library/paths.h"
#include "look/ghost_button.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/item_menu.h"
#include "mainwindow/pages/trash_page.h"
#include "platform/system_trash.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QString kOriginal = QStringLiteral("2025-01-01_090000_kampania");
const QString kCopy = QStringLiteral("2025-01-01_090000_kampania (kopia)");

// Absolute folder for a folder name under Paths::sessions().
QString folderOf(const QString& name) {
    return Paths::sessions() + u'/' + name;
}

// Raw bytes of the folder's session.json; an unreadable or missing file gives an empty array, so
// later equality checks fail instead of crashing.
QByteArray recordOf(const QString& name) {
    QFile file(folderOf(name) + QStringLiteral("/session.json"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An item and its folder copied in a file manager, as the window shows them.
class CopiedItemInTheWindow : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith({project("kampania", "Kampania")}));
        writeItem(kOriginal, "kampania", std::nullopt,
            QDateTime(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC),
            [](SessionMeta& meta) { meta.title = QStringLiteral("Kampania"); });
        // The copy shares the original's record exactly, so only its folder name can set it apart.
        QDir().mkpath(folderOf(kCopy));
        QFile::copy(folderOf(kOriginal) + QStringLiteral("/session.json"),
            folderOf(kCopy) + QStringLiteral("/session.json"));
    }
};

// Linear scan of column 0 by IdRole; with no match it returns an invalid index, which the caller
// asserts against.
QModelIndex rowOf(const ItemListModel& items, const QString& id) {
    for (int row = 0; row < items.rowCount(); ++row) {
        if (items.index(row, 0).data(ItemListModel::IdRole) == id)
            return items.index(row, 0);
    }
    return {};
}

TEST_F(CopiedItemInTheWindow, EachRowOpensAndActsOnItsOwnFolder) {
    const InterfaceLanguage polish("pl");
    AppState state;
    ItemListModel items(state);
    ItemListView list(state, &items, false);
    list.resize(700, list.sizeHint().height());
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    Snapshot::save(Snapshot::grab(&list), "copied_item_rows");
    const auto copyRow = rowOf(items, kCopy);
    ASSERT_TRUE(copyRow.isValid());
    // The copy's row reads as project title, a middle dot and its folder name, while the original
    // keeps the bare title.
    EXPECT_EQ(copyRow.data().toString(), "Kampania · " + kCopy);
    EXPECT_EQ(rowOf(items, kOriginal).data().toString(), "Kampania");

    // A left click on the copy's row must navigate to the copy, not to the original whose record
    // it shares.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(copyRow).center());
    EXPECT_EQ(state.nav, Nav::item(kCopy));
    ItemPage page(state, kCopy);
    QStringList labels;
    for (const auto* label : page.findChildren<QLabel*>())
        labels.append(label->text());
    // The joined label text is streamed on failure so the actual page wording is visible.
    EXPECT_TRUE(labels.join(u'\n').contains("folder „" + kCopy + "”"))
        << labels.join(u'\n').toStdString();

    // The right click only emits itemMenuRequested with the SessionItem; the test builds the menu
    // itself from that payload.
    QSignalSpy asked(&list, &ItemListView::itemMenuRequested);
    const auto inside = list.visualRect(copyRow).center();
    QContextMenuEvent click(QContextMenuEvent::Mouse, inside, list.viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(list.viewport(), &click);
    ASSERT_EQ(asked.size(), 1);
    QMenu menu;
    ItemMenu::addEntries(menu, state, asked[0][0].value<SessionItem>());
    // Taken before any change so every later step can be compared against it.
    const auto original = recordOf(kOriginal);
    // Actions are matched by their Polish text, which depends on the interface language set at the
    // top.
    for (auto* action : menu.actions()) {
        if (action->text() == QStringLiteral("Przenieś do Kosza"))
            action->trigger();
    }
    EXPECT_FALSE(state.item(kCopy));
    ASSERT_TRUE(state.item(kOriginal));
    EXPECT_EQ(state.item(kOriginal)->dir, folderOf(kOriginal));
    EXPECT_EQ(recordOf(kOriginal), original);

    // A fresh trash page reads state after the move, so it should list exactly the one trashed
    // copy.
    TrashPage trash(state);
    trash.resize(1100, 700);
    trash.show();
    settleEvents();
    const auto rows = trash.findChildren<QWidget*>(QStringLiteral("trashEntry"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->findChild<QLabel*>()->text(), "Kampania · " + kCopy);
    for (auto* button : rows.first()->findChildren<GhostButton*>()) {
        if (button->title() == QStringLiteral("Usuń na zawsze"))
            button->click();
    }
    // After the permanent delete, the copy's folder sits under the home trash's files directory
    // and is gone from sessions, while the original stays untouched.
    EXPECT_TRUE(QFileInfo(SystemTrash::homeTrash() + QStringLiteral("/files/") + kCopy).isDir());
    EXPECT_FALSE(QFileInfo::exists(folderOf(kCopy)));
    EXPECT_EQ(recordOf(kOriginal), original);
    EXPECT_EQ(state.item(kOriginal)->dir, folderOf(kOriginal));
}

} // namespace
