/*
 * Tests for the list of open change requests (to-dos), the inbox triage list, and the Home and
 * topic pages that hold them. Each test writes item folders through the fixture helpers, builds an
 * AppState that reads them, then makes widgets and drives them with clicks, ticks and state
 * changes. The checks cover rows, counts, the files written and navigation. Rows are made lazily,
 * when a list or page shows and near the visible part. settle() flushes deferred deletes so that
 * rows taken away are really gone before a check. SetUp gives every fixture test the snapshot
 * theme and two projects, Dom and Ogród.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <list>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "itempage/assign_card.h"
#include "look/bar_button.h"
#include "look/hover_row.h"
#include "look/lazy_rows.h"
#include "look/section_title.h"
#include "mainwindow/ask_or_search.h"
#include "mainwindow/field_box.h"
#include "mainwindow/page_scroll.h"
#include "mainwindow/pages/container_page.h"
#include "mainwindow/pages/home_page.h"
#include "mainwindow/source_chip.h"
#include "mainwindow/todo_list.h"
#include "mainwindow/triage_list.h"
#include "projectstate/state_store.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_home.h"
#include "support/windows_shown.h"

using namespace LibraryFixture;

namespace {

// Id of the second project that SetUp configures next to kDom.
const QString ogrod = QStringLiteral("ogrod");

// Every item gets the same day and differs only by minute, so order follows the minute argument;
// it must stay within 0–59 for QTime to be valid, which is why the long-list test passes i % 60.
QDateTime at(int minute) {
    return QDateTime(QDate(2024, 3, 2), QTime(9, minute), Qt::UTC);
}

// A processed item with these change requests ({id, title, priority}).
void writeItemWithRequests(const QString& id, const QString& projectId, const QString& title,
    const QList<std::tuple<QString, QString, QString>>& requests, int minute = 0,
    const std::optional<QString>& groupId = std::nullopt) {
    // The lambda overrides the stored meta title, so the item's own title and the analysed
    // result's title agree.
    writeItem(id, projectId, groupId, at(minute), [&](SessionMeta& meta) { meta.title = title; });
    QStringList entries;
    // An empty priority leaves the key out, so {"2", "Zamówić kable", ""} becomes
    // {"id":"2","title":"Zamówić kable"} with no priority at all.
    for (const auto& [crId, crTitle, priority] : requests) {
        entries.append(priority.isEmpty()
                ? QStringLiteral(R"({"id":"%1","title":"%2"})").arg(crId, crTitle)
                : QStringLiteral(R"({"id":"%1","title":"%2","priority":"%3"})")
                      .arg(crId, crTitle, priority));
    }
    // The change requests live in result.json beside the item, in a JSON array built from the
    // joined entries.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id),
        QStringLiteral(R"({"title":"%1","changeRequests":[%2]})")
            .arg(title, entries.join(u','))
            .toUtf8());
    // Status is written last, after meta and result, and marks the item as finished.
    writeStatus(id, "done");
}

// An inbox item that the AI suggests filing into `projectId`.
void writeInboxItem(const QString& id, const QString& title, const QString& projectId, int minute) {
    // Inbox items belong to the "_inbox" project; the target is only a suggestion in result.json.
    writeItem(id, QStringLiteral("_inbox"), std::nullopt, at(minute),
        [&](SessionMeta& meta) { meta.title = title; });
    // The reason is made from the project id, so filing toward ogrod carries "Mowa o ogrod".
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id),
        QStringLiteral(R"({"title":"%1","suggestedProjectId":"%2","suggestionReason":"Mowa o %2"})")
            .arg(title, projectId)
            .toUtf8());
    writeStatus(id, "done");
}

// An analysed text without a title of its own, whose name is given in the interface language.
void writeUntitledTextWithRequest(const QString& id, const QString& projectId, int minute) {
    // Kind "text" with the title cleared leaves the list to name the item itself, which the change
    // test later checks as "Text ·" in English.
    writeItem(id, projectId, std::nullopt, at(minute), [](SessionMeta& meta) {
        meta.kind = QStringLiteral("text");
        meta.title.reset();
    });
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/result.json").arg(id),
        R"({"changeRequests":[{"id":"1","title":"Odpisać"}]})");
    writeStatus(id, "done");
}

// What a list's rows show, row by row: the request's title and mark, and the chip.
QStringList rowTexts(const TodoList& list) {
    QStringList texts;
    // One string per row: its labels joined with '|', then the chip's title and date, so two lists
    // compare equal only if every row shows the same words in the same order.
    for (auto* row : list.rows()) {
        QStringList parts;
        for (auto* label : row->findChildren<QLabel*>())
            parts.append(label->text());
        const auto* chip = row->findChild<SourceChip*>();
        // Every row is expected to carry a SourceChip; a row without one would dereference null
        // here.
        parts.append(chip->titleText() + u' ' + chip->dateText());
        texts.append(parts.join(u'|'));
    }
    return texts;
}

// Only DeferredDelete events are delivered, so widgets scheduled with deleteLater are destroyed
// without running the rest of the event loop.
void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The tick is the row's SymbolButton; the first one found is the one clicked.
SymbolButton* tickOf(QWidget* row) {
    return row->findChild<SymbolButton*>();
}

class TodoTriageTest : public ::testing::Test {
protected:
    // Every fixture test starts from the same two projects; a test that needs groups writes its
    // own config over this.
    void SetUp() override {
        Snapshot::useTheme();
        writeConfig(configWith(
            {project(kDom, QStringLiteral("Dom")), project(ogrod, QStringLiteral("Ogród"))}));
    }
};

TEST(TodoUrgency, OnlyAPriorityBeginningWithLowerCaseWysIsUrgent) {
    const std::pair<std::optional<QString>, bool> cases[] = {
        {QStringLiteral("wysoki"), true},
        {QStringLiteral("wys"), true},
        {QStringLiteral("Wysoki"), false},
        {QStringLiteral("WYSOKI"), false},
        {QStringLiteral("średni"), false},
        {QStringLiteral(" wysoki"), false},
        {QStringLiteral(""), false},
        {std::nullopt, false},
    };
    // Streaming the priority names the failing case, with "(none)" standing for the absent one.
    for (const auto& [priority, urgent] : cases)
        EXPECT_EQ(TodoList::isUrgent(priority), urgent)
            << priority.value_or("(none)").toStdString();
}

TEST_F(TodoTriageTest, RowsShowEveryOpenRequestWithItsSourceAndUrgency) {
    // Item a has one lowercase "wysoki" request and one without priority; b's "Wysoki" is
    // capitalised and so not urgent.
    writeItemWithRequests("a", kDom, "Rozmowa z elektrykiem",
        {{"1", "Przesunąć gniazdka", "wysoki"}, {"2", "Zamówić kable", ""}}, 1);
    writeItemWithRequests("b", ogrod, "Mail od ogrodnika", {{"1", "Zamówić kable", "Wysoki"}}, 2);
    AppState state;
    // Rows are made once a list shows.
    TodoList home(state, Nav::home(), true);
    home.show();
    TodoList onProject(state, Nav::project(kDom), false);
    onProject.show();

    // The same title from two items: two rows, each naming its own item.
    ASSERT_EQ(home.rows().size(), 3);
    QStringList chips;
    QStringList urgent;
    for (auto* row : home.rows()) {
        chips.append(row->findChild<SourceChip*>()->titleText());
        // For each row carrying the "pilne" mark, the row's first label, its request title, is
        // recorded.
        for (auto* label : row->findChildren<QLabel*>()) {
            if (label->text() == "pilne")
                urgent.append(row->findChildren<QLabel*>().first()->text());
        }
    }
    EXPECT_EQ(chips.filter("Ogród · Mail od ogrodnika").size(), 1);
    EXPECT_EQ(chips.filter("Dom · Rozmowa z elektrykiem").size(), 2);
    EXPECT_EQ(urgent, QStringList{"Przesunąć gniazdka"});
    // The project page shows only Dom's two requests, and its chips carry the item title alone.
    ASSERT_EQ(onProject.rows().size(), 2);
    EXPECT_EQ(
        onProject.rows().first()->findChild<SourceChip*>()->titleText(), "Rozmowa z elektrykiem")
        << "no project name on a project page";
    EXPECT_FALSE(home.emptyLine()->isVisibleTo(&home));
    Snapshot::save(Snapshot::grabAt(&home, 900), "todo_list");

    // The language object is scoped to the rest of the test, so only lists made after it show
    // English marks.
    const InterfaceLanguage english("en");
    TodoList translated(state, Nav::project(kDom), false);
    translated.show();
    QStringList marks;
    for (auto* row : translated.rows()) {
        for (auto* label : row->findChildren<QLabel*>()) {
            if (label->text() == "urgent" || label->text() == "pilne")
                marks.append(label->text());
        }
    }
    EXPECT_EQ(marks, QStringList{"urgent"});
}

TEST_F(TodoTriageTest, ATickIsSavedBeforeItsRowGoesAndTheLastLeavesTheEmptyLine) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}, {"2", "Druga", ""}});
    AppState state;
    TodoList list(state, Nav::home(), true);
    list.show();
    // The spy is attached after the list is filled, so it records only the counts caused by the
    // ticks below.
    QSignalSpy counts(&list, &TodoList::countChanged);

    tickOf(list.rows().first())->click();
    settle();
    EXPECT_EQ(state.nav, Nav::home()) << "a tick does not open the item";
    ASSERT_EQ(list.rows().size(), 1);
    // The tick of request "1" is saved as its id in the item's state.json before the row goes.
    EXPECT_EQ(TestHome::readFile("Vessamoor/sessions/a/state.json"), R"({"done":["1"]})");
    // Two requests less one tick leaves a count of 1.
    EXPECT_EQ(counts.takeLast().first().toInt(), 1);

    // A tick that cannot be written keeps its row and says why.
    const auto statePath = TestHome::path() + "/Vessamoor/sessions/a/state.json";
    QFile::remove(statePath);
    QDir().mkpath(statePath);
    QSignalSpy errors(&state, &AppState::errorShown);
    tickOf(list.rows().first())->click();
    settle();
    EXPECT_EQ(errors.count(), 1);
    EXPECT_EQ(list.rows().size(), 1);
    // Removing the directory lets the following tick save normally.
    QDir(statePath).removeRecursively();

    tickOf(list.rows().first())->click();
    settle();
    EXPECT_TRUE(list.rows().isEmpty());
    EXPECT_TRUE(list.emptyLine()->isVisibleTo(&list));
    // With no rows left, the list shows its empty line in Polish, the default language here.
    EXPECT_EQ(list.emptyLine()->text(), "Brak otwartych zmian.");
    EXPECT_EQ(list.count(), 0);
}

// Lists that follow each change of the items show what lists made afresh show, and the open
// requests kept in step with each edit are those found afresh.
TEST_F(TodoTriageTest, ListsFollowingEachChangeShowWhatNewListsShow) {
    // Polish is fixed for the start because one of the changes below switches the interface to
    // English through the config.
    const InterfaceLanguage polish("pl");
    writeConfig(configWith({project(kDom, QStringLiteral("Dom"), {group("g1", "Etap 1")}),
        project(ogrod, QStringLiteral("Ogród"))}));
    writeItemWithRequests("a", kDom, "Rozmowa z elektrykiem",
        {{"1", "Przesunąć gniazdka", "wysoki"}, {"2", "Zamówić kable", ""}}, 1);
    writeItemWithRequests("b", ogrod, "Mail od ogrodnika", {{"1", "Przyciąć żywopłot", ""}}, 2);
    writeItemWithRequests("c", kInboxId, "Zdjęcie tablicy", {{"1", "Spisać wymiary", ""}}, 3);
    // Item d is the only one in group g1, so the group list begins with one row.
    writeItemWithRequests("d", kDom, "Odbiór etapu", {{"1", "Poprawić fugi", "wysoki"}}, 4, "g1");
    // Item e is done but has no result.json, so it has no requests until a later change writes
    // some.
    writeItem("e", kDom, std::nullopt, at(5));
    writeStatus("e", "done");
    writeUntitledTextWithRequest("f", kDom, 6);
    AppState state;

    struct Shown {
        const char* name;
        Nav scope;
        bool showProject;
        std::unique_ptr<TodoList> list;
        int told = -1; // the count last told
    };
    // Elements of a std::list never move when others are added, so each lambda's reference to its
    // told field stays valid.
    std::list<Shown> lists; // each list tells its count to a place that stays
    for (auto [name, scope, showProject] :
        {std::tuple{"Home", Nav::home(), true}, std::tuple{"a topic", Nav::project(kDom), false},
            std::tuple{"a group", Nav::group("g1"), false},
            std::tuple{"the inbox", Nav::inbox(), false}}) {
        auto& shown = lists.emplace_back(
            Shown{name, scope, showProject, std::make_unique<TodoList>(state, scope, showProject)});
        // The count is taken once before connecting, so told is right even for a list that never
        // emits.
        shown.told = shown.list->count();
        QObject::connect(shown.list.get(), &TodoList::countChanged,
            [&told = shown.told](int count) { told = count; });
        shown.list->resize(900, 400);
        shown.list->show();
    }
    const auto reload = [&] { state.reloadSessions(); };
    const auto rename = [&](const QString& projectId, const QString& name) {
        state.updateConfig([&](AppConfig& config) {
            for (auto& project : config.projects) {
                if (project.id == projectId)
                    project.name = name;
            }
        });
    };
    // The changes run in this order and build on each other: the tick taken back undoes the first
    // tick, and "moved into a group" moves e, which gained its first request two steps earlier.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a tick", [&] { state.toggleDone("1", *state.item("a")); }},
        {"the tick taken back", [&] { state.toggleDone("1", *state.item("a")); }},
        {"a new request of an item read again",
            [&] {
                writeItemWithRequests("b", ogrod, "Mail od ogrodnika",
                    {{"1", "Przyciąć żywopłot", ""}, {"2", "Kupić nawóz", "wysoki"}}, 2);
                reload();
            }},
        {"the first requests of an item",
            [&] {
                writeItemWithRequests(
                    "e", kDom, "Notatka", {{"1", "Zadzwonić do kierownika", ""}}, 5);
                reload();
            }},
        {"filed from the inbox", [&] { state.move(*state.item("c"), kDom, std::nullopt); }},
        {"moved to another topic", [&] { state.move(*state.item("a"), ogrod, std::nullopt); }},
        {"moved out of its group", [&] { state.move(*state.item("d"), kDom, std::nullopt); }},
        {"moved into a group", [&] { state.move(*state.item("e"), kDom, "g1"); }},
        {"moved to the inbox", [&] { state.move(*state.item("b"), kInboxId, std::nullopt); }},
        {"renamed", [&] { state.setTitle("Rozmowa z kierownikiem", *state.item("e")); }},
        {"a topic renamed", [&] { rename(kDom, "Dom w lesie"); }},
        {"another interface language",
            [&] { state.updateConfig([](AppConfig& config) { config.uiLanguage = "en"; }); }},
        {"an item deleted",
            [&] {
                QDir(TestHome::path() + "/Vessamoor/sessions/d").removeRecursively();
                reload();
            }},
        {"a new item",
            [&] {
                writeItemWithRequests(
                    "g", ogrod, "Rozmowa z dostawcą", {{"1", "Oddać palety", ""}}, 7, std::nullopt);
                reload();
            }},
    };
    // After each change, every live list must match a list built afresh for the same scope, both
    // in its rows and in the count it last emitted.
    for (const auto& [name, change] : changes) {
        change();
        settle();
        for (const auto& shown : lists) {
            TodoList fresh(state, shown.scope, shown.showProject);
            fresh.resize(900, 400);
            fresh.show();
            EXPECT_EQ(rowTexts(*shown.list), rowTexts(fresh)) << name << " on " << shown.name;
            EXPECT_EQ(shown.told, fresh.count()) << name << " on " << shown.name;
        }
        // The open-request index kept up by AppState must equal one rebuilt from the loaded
        // sessions.
        EXPECT_EQ(state.openRequests().entries(), OpenRequests(state.sessions).entries()) << name;
    }
    // By now the interface is English, so item f's chip on Home begins with "Text ·".
    EXPECT_EQ(rowTexts(*lists.front().list).filter("Text ·").size(), 1)
        << "an untitled text is named in the interface language";
}

TEST_F(TodoTriageTest, ClickingARowOpensItsItem) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    AppState state;
    TodoList list(state, Nav::project(kDom), false);
    list.resize(600, 100);
    list.show();
    // A click on the row body at x = 200 opens the item, unlike the tick in the earlier test.
    QTest::mouseClick(list.rows().first(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(state.nav, Nav::item("a"));
}

// Another program rewrote the item's id while the app ran: after the next reload its row shows
// its source and leads to it under the new id.
TEST_F(TodoTriageTest, ARowLeadsToItsItemAfterItsIdChangedOnDisk) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    writeItemWithRequests("b", kDom, "Mail", {{"1", "Druga", ""}}, 1);
    AppState state;
    TodoList list(state, Nav::project(kDom), false);
    list.resize(600, 100);
    list.show();
    // Only the id inside the item's meta changes; the folder stays, so the reloaded item must keep
    // its dir.
    const auto dir = state.item("a")->dir;
    auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta);
    meta->id = "a-renamed";
    ASSERT_TRUE(meta->save(dir));

    state.reloadSessions();
    settle();
    EXPECT_FALSE(state.item("a"));
    ASSERT_TRUE(state.item("a-renamed"));
    EXPECT_EQ(state.item("a-renamed")->dir, dir);
    ASSERT_EQ(list.rows().size(), 2);
    // Item a (minute 0) is older than b (minute 1), so its row comes last.
    const auto* chip = list.rows().last()->findChild<SourceChip*>();
    ASSERT_TRUE(chip) << "the row shows its source";
    EXPECT_EQ(chip->titleText(), "Rozmowa");
    QTest::mouseClick(list.rows().last(), Qt::LeftButton, {}, QPoint(200, 5));
    EXPECT_EQ(state.nav, Nav::item("a-renamed"));
}

// Filled before it goes into its page, a list makes its rows only as the page shows: none made
// at no width and dropped again, and none missing from the page's first paint.
TEST_F(TodoTriageTest, AListMakesItsRowsAsItsPageShows) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}, {"2", "Druga", ""}});
    AppState state;
    // The list is made with new because setWidget below gives the scroll area ownership of it.
    auto* list = new TodoList(state, Nav::home(), true);
    EXPECT_TRUE(list->rows().isEmpty());
    QScrollArea page;
    page.setWidgetResizable(true);
    page.setWidget(list);
    page.resize(900, 600);
    // Sizing a page that is not shown yet still makes no rows.
    EXPECT_TRUE(list->rows().isEmpty());
    page.show();
    ASSERT_EQ(list->rows().size(), 2) << "made while showing, before any event is handled";
    // Every row made matches the width of the list's row column, so none was made at a provisional
    // width.
    for (auto* row : list->rows())
        EXPECT_EQ(row->width(), list->rowColumn()->width());
}

// Building a page shows nothing on screen by itself.
TEST_F(TodoTriageTest, BuildingHomeOrATopicPageShowsNoWindow) {
    writeInboxItem("i1", "Zdjęcie tablicy", kDom, 1);
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    AppState state;
    WindowsShown shown;
    {
        const HomePage home(state);
        EXPECT_EQ(shown.take(), QStringList()) << "Home";
    }
    const ContainerPage topic(state, Nav::project(kDom));
    EXPECT_EQ(shown.take(), QStringList()) << "a topic";
}

TEST_F(TodoTriageTest, FilingOneItemRemovesOnlyItsEntry) {
    // A state with no items yields an empty triage list with zero height.
    AppState empty;
    TriageList none(empty);
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.sizeHint().height(), 0) << "an empty list draws nothing";

    writeInboxItem("i1", "Zdjęcie tablicy", kDom, 1);
    writeInboxItem("i2", "Notatka o trawniku", ogrod, 2);
    // "nieznany" is not a configured project, so i3 has no usable suggestion.
    writeInboxItem("i3", "Faktura", "nieznany", 3);
    AppState state;
    TriageList list(state);
    // Items come newest first: i3 at minute 3, then i2, then i1.
    EXPECT_EQ(list.itemIds(), (QStringList{"i3", "i2", "i1"})) << "newest first";
    Snapshot::save(Snapshot::grabAt(&list, 900), "triage_list");

    // Without a suggestion there is nothing to file yet.
    EXPECT_FALSE(list.entry("i3")->findChild<BarButton*>()->isEnabled());

    // The entry pointer is kept to check afterwards that filing another item did not rebuild it.
    auto* kept = list.entry("i1");
    QSignalSpy counts(&list, &TriageList::countChanged);
    // The entry's BarButton files the item to its suggested project, here ogrod.
    list.entry("i2")->findChild<BarButton*>()->click();
    settle();
    EXPECT_EQ(list.itemIds(), (QStringList{"i3", "i1"}));
    EXPECT_EQ(list.entry("i1"), kept) << "the other entries stay as they are";
    EXPECT_EQ(state.item("i2")->meta.projectId, ogrod);
    // Three entries less the filed one emit a count of 2.
    EXPECT_EQ(counts.takeLast().first().toInt(), 2);
}

TEST_F(TodoTriageTest, HomePageShowsTriageAndTodosWithTheirCounts) {
    writeItemWithRequests("a", kDom, "Rozmowa z elektrykiem",
        {{"1", "Przesunąć gniazdka", "wysoki"}, {"2", "Zamówić kable", ""}}, 1);
    writeInboxItem("i1", "Zdjęcie tablicy", ogrod, 5);
    AppState state;
    state.setAIMode(AIMode::off, kDom); // the home field follows the default mode, not this
    HomePage page(state);
    page.resize(1100, 1400);
    // The to-do rows are made once the page shows.
    page.show();
    // settleEvents lets layout and lazy row making finish before the snapshot and the counts.
    settleEvents();
    Snapshot::save(Snapshot::grab(&page), "home_page_filled");
    EXPECT_EQ(page.triageList()->count(), 1);
    EXPECT_TRUE(page.triageList()->isVisibleTo(&page));
    EXPECT_EQ(page.todoList()->count(), 2);
    QStringList titles;
    for (auto* title : page.findChildren<SectionTitle*>()) {
        if (title->isVisibleTo(&page))
            titles.append(title->title() + ":" + title->countText());
    }
    // Each visible section shows title and count; "Ostatnie" has no count text.
    EXPECT_EQ(titles, (QStringList{"Do przypisania:1", "Do zrobienia:2", "Ostatnie:"}));

    // An empty inbox hides its section; the to-dos stay, also at zero.
    page.triageList()->entry("i1")->findChild<BarButton*>()->click();
    while (!page.todoList()->rows().isEmpty()) {
        tickOf(page.todoList()->rows().first())->click();
        settle();
    }
    titles.clear();
    for (auto* title : page.findChildren<SectionTitle*>()) {
        if (title->isVisibleTo(&page))
            titles.append(title->title() + ":" + title->countText());
    }
    EXPECT_EQ(titles, (QStringList{"Do zrobienia:0", "Ostatnie:"}));
}

TEST_F(TodoTriageTest, RightClickingAnEntryCardIncludedOpensTheItemMenuWhichCanTrashIt) {
    writeInboxItem("i1", "Zdjęcie tablicy", kDom, 1);
    writeInboxItem("i2", "Notatka o trawniku", ogrod, 2);
    AppState state;
    TriageList list(state);
    list.show();
    // The card is the widget holding the entry's button; the context menu is sent to it.
    auto* card = list.entry("i1")->findChild<BarButton*>()->parentWidget();
    QContextMenuEvent click(
        QContextMenuEvent::Mouse, QPoint(5, 5), card->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(card, &click);
    // The menu is found as the application's active popup.
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_TRUE(menu) << "the item's menu opened";

    // The entry the menu belongs to goes with its item; the menu outlives it.
    QAction* trash = nullptr;
    // The trash action is found by its Polish label.
    for (auto* action : menu->actions()) {
        if (action->text() == "Przenieś do Kosza")
            trash = action;
    }
    ASSERT_TRUE(trash);
    trash->trigger();
    // Closing the menu and flushing deletes removes the entry while the menu object is still
    // alive.
    menu->close();
    settle();
    EXPECT_EQ(list.itemIds(), QStringList{"i2"});
    EXPECT_EQ(state.trashedItems.size(), 1);
}

TEST_F(TodoTriageTest, ProjectPageListsItsToDosBeforeTheGroupsOnlyWhenThereAreSome) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    AppState state;
    // Lists visible section titles with their counts, in the order they were made as children.
    const auto titlesOf = [](QWidget& page) {
        QStringList titles;
        for (auto* title : page.findChildren<SectionTitle*>()) {
            if (title->isVisibleTo(&page))
                titles.append(title->title() + ":" + title->countText());
        }
        return titles;
    };
    ContainerPage withTodos(state, Nav::project(kDom));
    // Dom has one open request, so its to-do section sits between the topic state and the
    // materials.
    EXPECT_EQ(titlesOf(withTodos), (QStringList{"Stan tematu:", "Do zrobienia:1", "Materiały:1"}));
    EXPECT_NE(withTodos.findChild<AskOrSearch*>(), nullptr);
    ContainerPage without(state, Nav::project(ogrod));
    // Ogród has no requests, so no to-do section is visible.
    EXPECT_EQ(titlesOf(without), (QStringList{"Stan tematu:", "Materiały:0"}));

    // The rows are made once the page shows.
    withTodos.resize(1100, 1000);
    withTodos.show();
    settleEvents();
    // Ticking the single request empties the list, and its section disappears.
    tickOf(withTodos.todoList()->rows().first())->click();
    settle();
    EXPECT_EQ(titlesOf(withTodos), (QStringList{"Stan tematu:", "Materiały:1"}));
}

TEST_F(TodoTriageTest, ATopicPageMakesToDoRowsOnlyOnceShownAndWhereTheyAreSeen) {
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    // The topic's state runs far below the first screen; the to-dos come after it.
    ProjectState state;
    QList<ProjectState::Decision> decisions;
    for (int i = 0; i < 200; ++i)
        decisions.append({QString("d%1").arg(i), QString("Decyzja %1.").arg(i), std::nullopt,
            std::nullopt, std::nullopt});
    state.decisions = decisions;
    StateStore::save(state, *StateStore::stateURL(kDom));
    AppState app;
    ContainerPage page(app, Nav::project(kDom));
    auto& todos = *page.todoList();
    // The count is known from the data before any row exists.
    ASSERT_EQ(todos.count(), 1);
    EXPECT_TRUE(todos.rows().isEmpty()) << "nothing has its place before the page shows";

    page.resize(1100, 800);
    page.show();
    settleEvents();
    EXPECT_TRUE(todos.rows().isEmpty()) << "far below the visible part";
    // Each retry scrolls the list into view again, then checks that its one row was made.
    EXPECT_EVENTUALLY((page.scroll()->ensureWidgetVisible(&todos), todos.rows().size() == 1), 5000);
}

// The span, in the page's viewport, from the top of the first row made to the bottom of the
// last; empty when none is made.
std::pair<int, int> madeSpan(PageScroll& page, LazyRows& rows) {
    // Rows are mapped into the viewport, so the span is measured against what the page shows, with
    // negative tops above it.
    const auto made = rows.madeRows();
    if (made.isEmpty())
        return {0, 0};
    const auto top = made.first()->mapTo(page.viewport(), QPoint(0, 0)).y();
    const auto bottom = made.last()->mapTo(page.viewport(), QPoint(0, made.last()->height())).y();
    return {top, bottom};
}

TEST_F(TodoTriageTest, LongListsMakeRowsOnlyNearTheVisiblePartAndScrollToTheirEnd) {
    // Three hundred inbox items and three hundred items with one request each; ids are zero-padded
    // to three digits, so item 7 becomes "in007".
    constexpr int kItems = 300;
    for (int i = 0; i < kItems; ++i) {
        writeInboxItem(QStringLiteral("in%1").arg(i, 3, 10, QLatin1Char('0')),
            QStringLiteral("Materiał %1").arg(i), kDom, i % 60);
        writeItemWithRequests(QStringLiteral("cr%1").arg(i, 3, 10, QLatin1Char('0')), kDom,
            QStringLiteral("Rozmowa %1").arg(i), {{"1", QStringLiteral("Zadanie %1").arg(i), ""}},
            i % 60);
    }
    AppState state;
    HomePage page(state);
    page.resize(1100, 800);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto& triage = *page.triageList()->rowColumn();
    auto& todos = *page.todoList()->rowColumn();
    ASSERT_EQ(triage.count(), kItems);
    ASSERT_EQ(todos.count(), kItems);

    // Visible plus a screen, however long the lists.
    const int screen = page.viewport()->height();
    const auto within = [&](LazyRows& rows) {
        const auto [top, bottom] = madeSpan(page, rows);
        return top >= -screen && bottom <= 2 * screen && bottom - top <= 2 * screen;
    };
    // Once the page is laid out, the to-do list starts far below the fold.
    EXPECT_EVENTUALLY(todos.madeRows().isEmpty(), 20000);
    EXPECT_FALSE(triage.madeRows().isEmpty());
    EXPECT_TRUE(within(triage));
    // Fewer than 30 of the 300 triage rows may exist at once.
    EXPECT_LT(triage.madeRows().size(), kItems / 10);

    // Scrolling to the end (the page grows as rows are measured) shows the last to-do.
    auto* bar = page.verticalScrollBar();
    // The scroll bar is set to its maximum on each retry, because the maximum grows as rows are
    // measured, until the last to-do row exists and is fully visible.
    EXPECT_EVENTUALLY((bar->setValue(bar->maximum()),
                          todos.rowAt(kItems - 1) != nullptr
                              && todos.rowAt(kItems - 1)->visibleRegion().boundingRect().height()
                                  == todos.rowAt(kItems - 1)->height()),
        5000);
    EXPECT_TRUE(within(todos));
    EXPECT_EVENTUALLY(triage.madeRows().isEmpty(), 20000) << "rows scrolled out of reach go";
    QStringList lastRow;
    for (const auto* label : todos.rowAt(kItems - 1)->findChildren<QLabel*>())
        lastRow.append(label->text());
    // The last row shows the title of the last to-do that the state reports for Home.
    EXPECT_TRUE(lastRow.contains(state.todos(Nav::home()).last().cr.title));
}

// The widgets that Tab reaches in the made rows, by the index of their row.
QMap<QWidget*, int> tabStops(LazyRows& rows) {
    // Each visible, enabled widget that takes Tab focus is mapped to the index of its made row;
    // the map is keyed by widget pointer.
    QMap<QWidget*, int> stops;
    const auto made = rows.madeRows();
    for (int index = 0; index < made.size(); ++index) {
        for (auto* widget : made[index]->findChildren<QWidget*>()) {
            if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible()
                && widget->isEnabled())
                stops.insert(widget, index);
        }
    }
    return stops;
}

TEST_F(TodoTriageTest, TabWalksTheTriageCardsInOrderAfterAKeptCardMovesUp) {
    // Four inbox items at minutes 0–3, all suggesting Dom.
    for (int i = 0; i < 4; ++i)
        writeInboxItem(
            QStringLiteral("in%1").arg(i), QStringLiteral("Materiał %1").arg(i), kDom, i);
    // Below the list, the to-do's tick takes focus too.
    writeItemWithRequests("a", kDom, "Rozmowa", {{"1", "Pierwsza", ""}});
    AppState state;
    HomePage page(state);
    page.resize(1100, 1000);
    page.show();
    page.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    auto& triage = *page.triageList();
    const auto ids = triage.itemIds();
    // The test waits until the entry for the last id has been made.
    ASSERT_EVENTUALLY(triage.entry(ids.last()) != nullptr, 20000);

    // A place picked in the second card's picker, as a user picks it, keeps the card; filing
    // the first moves it up. The picker is a window of its own that the card owns.
    auto* card = triage.entry(ids[1])->findChild<AssignCard*>();
    card->openPicker();
    settleEvents();
    HoverRow* ogrodRow = nullptr;
    for (auto* row : card->pickerPopup()->findChildren<HoverRow*>()) {
        for (auto* label : row->findChildren<QLabel*>())
            ogrodRow = label->text() == QStringLiteral("Ogród") ? row : ogrodRow;
    }
    ASSERT_NE(ogrodRow, nullptr);
    ogrodRow->click();
    settleEvents();
    // The pick must be Ogród with no group before the first card is filed.
    ASSERT_EQ(card->target(), (Place{ogrod, std::nullopt}));
    triage.entry(ids[0])->findChild<BarButton*>()->click();
    settle();
    // Filing the first card removes it, so the ids left are all but the first.
    ASSERT_EQ(triage.itemIds(), ids.mid(1));

    // From the Ask field, Tab goes through every stop of every card, card after card, before
    // anything below the list.
    auto* field = page.findChild<AskOrSearch*>()->findChild<QLineEdit*>();
    // Clicks the Ask field, then presses Tab once for each stop, recording the row index of each
    // widget focused, or -1 for one outside the cards.
    const auto cardsReached = [&] {
        QTest::mouseClick(field, Qt::LeftButton);
        const auto stops = tabStops(*triage.rowColumn());
        QList<int> cards;
        for (qsizetype tab = 0; tab < stops.size(); ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            cards.append(stops.value(QApplication::focusWidget(), -1));
        }
        return cards;
    };
    // The expected order: every stop's row index, sorted, so each card's stops come before the
    // next card's.
    const auto everyStopInOrder = [&] {
        auto cards = tabStops(*triage.rowColumn()).values();
        std::sort(cards.begin(), cards.end());
        return cards;
    };
    // Three cards with at least three stops each give no fewer than nine.
    ASSERT_GE(everyStopInOrder().size(), 3 * 3) << "a title, a picker and buttons per card";
    EXPECT_EVENTUALLY_EQ(cardsReached(), everyStopInOrder(), 20000);
}

} // namespace
