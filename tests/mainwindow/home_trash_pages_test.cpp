/*
 * Drives the home page and the trash page against the sidebar library fixture. Helpers read what a
 * page shows: item ids from the recent list's model, the trash page's entry rows as "icon | name |
 * detail", and buttons found by their title. The home tests cover the recent list, file drops and
 * fitting a narrow window. The trash tests cover ordering, labels in both languages, the empty
 * state, restoring, emptying and a failing move to the system trash. Trash content is set through
 * AppConfig, so the pages read it from AppState.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QDragEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>

#include "appstate/item_list_model.h"
#include "library/paths.h"
#include "library/short_date_formatter.h"
#include "look/ghost_button.h"
#include "look/symbol_view.h"
#include "mainwindow/ask_or_search.h"
#include "mainwindow/item_list_view.h"
#include "mainwindow/pages/home_page.h"
#include "mainwindow/pages/trash_page.h"
#include "processing/pipeline_runner.h"
#include "sidebar_library.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

namespace {

QStringList listedIds(const ItemListView& list) {
    QStringList ids;
    for (int row = 0; row < list.model()->rowCount(); ++row)
        ids.append(list.model()->index(row, 0).data(ItemListModel::IdRole).toString());
    return ids;
}

GhostButton* button(QWidget& page, const QString& title) {
    // Searches all descendants, so given a single row it finds that row's own buttons; returns
    // nullptr when no title matches.
    for (auto* candidate : page.findChildren<GhostButton*>()) {
        if (candidate->title() == title)
            return candidate;
    }
    return nullptr;
}

// Each entry row as "icon | name | detail", top to bottom.
// The entries the page shows; a page not shown yet is shown at a window's size first, as its
// rows are made once it shows.
QStringList rows(TrashPage& page) {
    if (!page.isVisible()) {
        page.resize(1100, 700);
        page.show();
    }
    settleEvents();
    QStringList shown;
    for (auto* row : page.findChildren<QWidget*>(QStringLiteral("trashEntry"))) {
        const auto labels = row->findChildren<QLabel*>();
        // A row's first QLabel is its name and its second is the detail; the SymbolView's
        // objectName is the icon's name, such as "folder" or "doc".
        shown.append(row->findChild<SymbolView*>()->objectName() + " | " + labels[0]->text() + " | "
            + labels[1]->text());
    }
    return shown;
}

bool showsEmpty(TrashPage& page) {
    // Widgets queued with deleteLater stay children until DeferredDelete events are processed, so
    // those are flushed before the search.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return page.findChild<QLabel*>(QStringLiteral("emptyTrash")) != nullptr;
}

TrashEntry entry(const char* id, const char* kind, const char* name, const QDateTime& deletedAt,
    QStringList itemIds = {}) {
    // The three empty fields are left default; itemIds is what the page counts for the detail, so
    // three ids give "3 materiały".
    return TrashEntry{QString::fromUtf8(id), QString::fromUtf8(kind), QString::fromUtf8(name),
        deletedAt, {}, {}, {}, itemIds};
}

class Pages : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
    }
    void setTrash(const std::optional<QList<TrashEntry>>& trash) {
        // Goes through updateConfig like any config change; both nullopt and an empty list are
        // expected to show as an empty trash.
        state->updateConfig([&](AppConfig& config) { config.trash = trash; });
    }
};

// A fixed UTC moment, so dates and ordering do not depend on the machine's clock or time zone.
const QDateTime kMarch(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC);

} // namespace

TEST_F(Pages, HomeListsTheNewestItemsOutsideTheInbox) {
    HomePage page(*state);
    page.resize(1100, 900);
    page.show();
    settleEvents();
    EXPECT_EQ(listedIds(*page.recentList()),
        (QStringList{"i-done", "i-local", "i-error", "i-ready", "i-beta"}))
        << "newest first; inbox items never listed";
    Snapshot::save(Snapshot::grab(&page), "home_page");

    // Twenty items in beta, a day after kMarch and one second apart: new-00 to new-19, zero padded
    // by arg(n, 2, 10, '0'). This makes new-19 the newest item of the whole library.
    for (int n = 0; n < 20; ++n)
        LibraryFixture::writeItem(QStringLiteral("new-%1").arg(n, 2, 10, QChar(u'0')),
            QStringLiteral("beta"), std::nullopt, kMarch.addDays(1).addSecs(n));
    // reloadSessions picks up the files written directly to disk; the page's existing list follows
    // without the page being rebuilt.
    state->reloadSessions();
    const auto listed = listedIds(*page.recentList());
    // Only HomePage::recentCount items are listed, running from new-19 down to new-05. So 15 of
    // the 20 new items fill the list and the older library items drop out.
    ASSERT_EQ(listed.size(), HomePage::recentCount);
    EXPECT_EQ(listed.first(), QStringLiteral("new-19"));
    EXPECT_EQ(listed.last(), QStringLiteral("new-05"));
}

TEST_F(Pages, AFileDroppedOnHomeGoesToTheInboxUnlessHomeStandsInForAMissingItem) {
    const auto file = TestHome::writeFile(QStringLiteral("notatki.txt"), "treść");
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    // Sends only a drag-enter to the viewport; the event's acceptance and the page's isTargeted
    // must both hold.
    const auto dragOver = [&](HomePage& page) {
        QDragEnterEvent enter({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page.viewport(), &enter);
        return enter.isAccepted() && page.isTargeted();
    };

    state->resources().setPath(StandInPrograms::standInResources());

    // With nav on an item that does not exist, the HomePage built here shows in that item's place
    // and refuses the file.
    state->setNav(Nav::item(QStringLiteral("gone")));
    HomePage standIn(*state);
    EXPECT_FALSE(dragOver(standIn));

    state->setNav(Nav::home());
    HomePage page(*state);
    ASSERT_TRUE(dragOver(page));
    // The drop goes to the same viewport and point as the enter, as in a real drag.
    QDropEvent drop({100, 100}, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(page.viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The import runs on after the drop; the test waits until the item is made and processed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto inbox = state->scopeItems(Nav::inbox());
            return inbox.size() == 3 && inbox.first().status == SessionStatus::done;
        },
        10000));
    EXPECT_EQ(state->scopeItems(Nav::inbox()).first().title(), QStringLiteral("notatki.txt"));
}

TEST_F(Pages, TrashListsEntriesNewestFirstWithKindAndCount) {
    // Entry b is deleted three days after a and c, which share kMarch.
    const auto earlier = kMarch;
    const auto later = kMarch.addDays(3);
    const auto& dates = ShortDateFormatter::shared();
    setTrash(QList<TrashEntry>{
        entry("a", "item", "Notatka z rana", earlier, {"x"}),
        entry("b", "group", "Umowy", later, {"x", "y", "z"}),
        entry("c", "project", "Stary temat", earlier),
    });
    TrashPage page(*state);
    page.resize(1100, 700);
    page.show();
    settleEvents();
    // b sorts first by its later deletion; a and c share a moment and keep their stored order.
    // Groups and topics get the folder icon and a note the doc icon. The count comes from itemIds,
    // in the plural form for 3, 1 and 0.
    EXPECT_EQ(rows(page),
        (QStringList{"folder | Umowy | Grupa · 3 materiały · usunięto " + dates.format(later),
            "doc | Notatka z rana | Notatka · 1 materiał · usunięto " + dates.format(earlier),
            "folder | Stary temat | Temat · 0 materiałów · usunięto " + dates.format(earlier)}))
        << "the later deletion first; equal moments keep their stored order";
    EXPECT_TRUE(button(page, QStringLiteral("Opróżnij kosz")));
    Snapshot::save(Snapshot::grab(&page), "trash_page");

    // Pages built after this use English texts, as the checks on the translated page show.
    InterfaceLanguage english("en");
    TrashPage translated(*state);
    EXPECT_TRUE(rows(translated)
                    .first()
                    .startsWith(QStringLiteral("folder | Umowy | Group · 3 items · deleted ")));
    EXPECT_TRUE(rows(translated).at(1).contains(QStringLiteral("Note · 1 item · deleted ")));
    EXPECT_TRUE(rows(translated).at(2).contains(QStringLiteral("Topic · 0 items · deleted ")));
}

TEST_F(Pages, AnEmptyTrashHasNoEmptyButton) {
    // Covers both an absent trash (nullopt) and an empty list; neither may offer "Opróżnij kosz".
    for (const auto& trash :
        {std::optional<QList<TrashEntry>>{}, std::optional(QList<TrashEntry>{})}) {
        setTrash(trash);
        TrashPage page(*state);
        EXPECT_TRUE(showsEmpty(page));
        EXPECT_FALSE(button(page, QStringLiteral("Opróżnij kosz")));
    }
}

TEST_F(Pages, RestoringAndEmptyingFollowTheLibrary) {
    setTrash(QList<TrashEntry>{});
    // Trashing through AppState records the entries itself, so the page starts from an empty list
    // plus these two.
    state->trashGroup(QStringLiteral("g-mid"));
    state->trashItem(*state->item(QStringLiteral("i-beta")));
    TrashPage page(*state);
    ASSERT_EQ(rows(page).size(), 2);

    EXPECT_FALSE(state->group(QStringLiteral("g-mid")));
    // Both were deleted within the same second or so: find the group's row by its name.
    for (auto* row : page.findChildren<QWidget*>(QStringLiteral("trashEntry"))) {
        // A row's first QLabel is its name; only the group's row gets its restore button clicked.
        if (row->findChild<QLabel*>()->text() == QStringLiteral("Umowy"))
            button(*row, QStringLiteral("Przywróć"))->click();
    }
    // Restoring removes the row at once and brings g-mid back into the library.
    EXPECT_EQ(rows(page).size(), 1);
    EXPECT_TRUE(state->group(QStringLiteral("g-mid")));

    button(page, QStringLiteral("Opróżnij kosz"))->click();
    EXPECT_TRUE(showsEmpty(page));
    EXPECT_FALSE(button(page, QStringLiteral("Opróżnij kosz")));
}

TEST_F(Pages, AnEntryWhoseFoldersCannotBeMovedStaysListed) {
    setTrash(QList<TrashEntry>{});
    state->trashGroup(QStringLiteral("g-mid"));
    // A file where the system trash keeps its files: no folder can be moved there.
    const auto systemTrash
        = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash";
    // The info folder exists, but "files" is written as a plain file below, so no entry's folders
    // can be moved into it.
    QDir().mkpath(systemTrash + QStringLiteral("/info"));
    // TestHome::writeFile takes a path relative to the test home, hence relativeFilePath.
    TestHome::writeFile(QDir(TestHome::path()).relativeFilePath(systemTrash + "/files"), "");
    // Counts AppState::errorShown; deleting for good here must report exactly one error and keep
    // the row.
    QSignalSpy errors(state.get(), &AppState::errorShown);
    TrashPage page(*state);
    ASSERT_EQ(rows(page).size(), 1);
    button(page, QStringLiteral("Usuń na zawsze"))->click();
    EXPECT_EQ(rows(page).size(), 1) << "the items stay restorable";
    EXPECT_EQ(errors.size(), 1);
}

// A note whose id another program edited before "Przenieś do Kosza", its folder renamed in the
// trash: its entry cannot tell the folder, which is on a row of its own. The two rows read alike
// but for the folder's name, which both show; a note of another title shows none. Restoring the
// entry names the row to restore; restoring that row brings the note back and takes both rows
// off the page. In both languages.
TEST_F(Pages, RowsThatReadAlikeShowTheirFoldersAndLeaveWithTheirNote) {
    for (const char* language : {"pl", "en"}) {
        SCOPED_TRACE(language);
        // Each language starts from a fresh library: the state is dropped, the root folder removed
        // and SetUp run again, so the first pass leaves nothing behind.
        state.reset();
        QDir(Paths::root()).removeRecursively();
        SetUp();
        state->updateConfig([&](AppConfig& config) {
            config.trash = QList<TrashEntry>{};
            config.uiLanguage = QString::fromLatin1(language);
        });
        // A copy of the item as AppState loaded it, still with the id i-error. Rewriting the meta
        // below changes only the file on disk.
        const auto shown = *state->item(QStringLiteral("i-error"));
        auto meta = SessionMeta::load(Paths::sessions() + QStringLiteral("/i-error"));
        ASSERT_TRUE(meta);
        meta->id = QStringLiteral("i-error-a");
        ASSERT_TRUE(meta->save(Paths::sessions() + QStringLiteral("/i-error")));
        // Trashing uses the loaded copy, so the entry refers to i-error while the folder's meta
        // already says i-error-a.
        state->trashItem(shown);
        state->trashItem(*state->item(QStringLiteral("i-beta")));
        // The trashed folder is still under Paths::sessions(). Renaming it leaves the entry
        // without a folder of its name, and after the reload that folder is listed as a row of its
        // own.
        ASSERT_TRUE(QDir(Paths::sessions()).rename("i-error", "i-error stare"));
        state->reloadSessions();
        TrashPage page(*state);
        const auto names = [&] {
            QStringList shown;
            for (const auto& row : rows(page))
                shown.append(row.section(QStringLiteral(" | "), 1, 1));
            shown.sort();
            return shown;
        };
        // Sorted names: the other trashed note, then the two rows of the same title, each followed
        // by a folder name.
        EXPECT_EQ(names(),
            (QStringList{
                "Notatka o budżecie", "Umowa ramowa · i-error", "Umowa ramowa · i-error stare"}));
        // Finds a row by its first label; a missing row records a failure and returns nullptr for
        // the ASSERT to stop on.
        const auto rowNamed = [&](const QString& name) -> QWidget* {
            for (auto* row : page.findChildren<QWidget*>(QStringLiteral("trashEntry"))) {
                if (row->findChild<QLabel*>()->text() == name)
                    return row;
            }
            ADD_FAILURE() << "no row " << name.toStdString();
            return nullptr;
        };
        QSignalSpy errors(state.get(), &AppState::errorShown);
        auto* entryRow = rowNamed(QStringLiteral("Umowa ramowa · i-error"));
        ASSERT_TRUE(entryRow);
        // The button title is looked up with L from its Polish text, so the same code runs in both
        // passes.
        button(*entryRow, L(QStringLiteral("Przywróć")))->click();
        ASSERT_EQ(errors.size(), 1);
        const auto message = errors[0][0].toString();
        // The single error quotes the name of the row that does hold the note's folder.
        EXPECT_TRUE(message.contains(L(QStringLiteral("„{}”"), {"Umowa ramowa · i-error stare"})))
            << message.toStdString();
        EXPECT_TRUE(message.startsWith(language == std::string("pl")
                ? QStringLiteral("Nie znaleziono w bibliotece")
                : QStringLiteral("Not found in the library")))
            << message.toStdString();

        auto* ownRow = rowNamed(QStringLiteral("Umowa ramowa · i-error stare"));
        ASSERT_TRUE(ownRow);
        // Restoring the folder's own row raises no further error and takes both of the note's rows
        // off the page. It also brings i-error-a back into g-mid.
        button(*ownRow, L(QStringLiteral("Przywróć")))->click();
        EXPECT_EQ(errors.size(), 1);
        EXPECT_EQ(names(), QStringList{"Notatka o budżecie"});
        ASSERT_TRUE(state->item(QStringLiteral("i-error-a")));
        EXPECT_EQ(state->item(QStringLiteral("i-error-a"))->meta.groupId, QStringLiteral("g-mid"));
    }
}

namespace {

TEST_F(Pages, HomeFitsANarrowPageAndCtrlKScrollsBackToTheAskField) {
    HomePage page(*state);
    page.resize(720, 420);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The column follows the page: every button, the triage cards' included, is in reach.
    EXPECT_EVENTUALLY(page.widget()->width() <= page.viewport()->width(), 20000);
    int buttons = 0;
    // Only buttons visible within the page count. Each right edge, mapped into viewport
    // coordinates, must lie inside, and more than three must be found so that an empty search
    // cannot pass.
    for (const auto* button : page.widget()->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&page))
            continue;
        ++buttons;
        const auto right = button->mapTo(page.viewport(), QPoint(button->width(), 0)).x();
        EXPECT_LE(right, page.viewport()->width()) << button->text().toStdString();
    }
    EXPECT_GT(buttons, 3);
    Snapshot::save(Snapshot::grab(&page), "home_page_narrow");

    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto* bar = page.verticalScrollBar();
    // Retried because the scroll range can still grow while the page lays out; it ends more than
    // 200 pixels down.
    EXPECT_EVENTUALLY((bar->setValue(bar->maximum()), bar->value() > 200), 20000);
    // focusAsk must focus the ask field and scroll it back fully into the viewport.
    state->focusAsk();
    auto* field = page.findChild<AskOrSearch*>()->findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus());
    const auto top = field->mapTo(page.viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LE(top + field->height(), page.viewport()->height());
}

} // namespace
