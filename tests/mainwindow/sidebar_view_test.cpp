/*
 * Tests the sidebar view's widgets: the context menus that placeMenu builds for items, groups and
 * topics and what their entries do, the rename sheet for new and existing groups and topics, tree
 * rows opening to follow navigation, drops onto tree rows, the record button and its texts at
 * narrow widths, hover reset, and the destructive marking of the trash entry. The Sidebar fixture
 * gives the state FakeRecorders recorders with micAccess returning true, then builds and shows a
 * SidebarView over that state. entries flattens a menu into comparable strings, and entry finds an
 * action by its text at any depth, so tests compare whole menus as string lists and trigger
 * entries by their visible text. Two tests save snapshot sheets of the view.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include "appstate/item_drag.h"
#include "appstate/sidebar_model.h"
#include "capture/fake_recorders.h"
#include "capture/recording_controller.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "look/destructive_action.h"
#include "mainwindow/sidebar_record_button.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "sidebar_library.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_home.h"

namespace {

// A menu as lines: "text", "text (off)" when disabled, "---" for a divider and
// "text > a | b" for a submenu.
QStringList entries(const QMenu& menu) {
    QStringList lines;
    for (const auto* action : menu.actions()) {
        // A separator yields only "---" and skips the enabled check, so a divider never reads "---
        // (off)".
        if (action->isSeparator()) {
            lines.append(QStringLiteral("---"));
            continue;
        }
        auto line = action->text();
        // The recursion flattens nested submenus into this one line, joining their entries with "
        // | " too, so nesting depth does not show in the string.
        if (action->menu())
            line += QStringLiteral(" > ") + entries(*action->menu()).join(QStringLiteral(" | "));
        // " (off)" is appended after any submenu text, so a disabled submenu reads "text > a | b
        // (off)".
        if (!action->isEnabled())
            line += QStringLiteral(" (off)");
        lines.append(line);
    }
    return lines;
}

// Depth-first search in menu order: an action's own text is checked before its submenu is
// searched, so the first match wins; returns nullptr when no action at any depth has that text.
QAction* entry(QMenu& menu, const QString& text) {
    for (auto* action : menu.actions()) {
        if (action->text() == text)
            return action;
        if (action->menu())
            if (auto* found = entry(*action->menu(), text))
                return found;
    }
    return nullptr;
}

class Sidebar : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        Snapshot::useTheme();
        // The recorders are replaced before the view is built, so the record button in every test
        // drives these fake recorders.
        state->recordingController().recorders
            = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
        state->recordingController().recorders.micAccess = [] { return true; };
        view = std::make_unique<SidebarView>(*state);
        // 290 is the width that AtTheNarrowestWidthTheRecordCaptionFitsWhole calls the usual
        // width.
        view->resize(290, 900);
        view->show();
    }

    std::unique_ptr<QMenu> menu(const Nav& place) {
        // The caller owns the returned menu; placeMenu gives null for an unknown item and for
        // home, so the pointer can be empty.
        return std::unique_ptr<QMenu>(view->placeMenu(place));
    }
    // Chooses a menu entry by its text.
    void choose(const Nav& place, const QString& text) {
        // A fresh menu is built on each call so its entries reflect the current state; it is
        // destroyed when choose returns, after the trigger ran. A failed ASSERT here ends only
        // this helper, not the calling test.
        auto built = menu(place);
        ASSERT_TRUE(built);
        auto* action = entry(*built, text);
        ASSERT_TRUE(action) << text.toStdString();
        action->trigger();
    }

    std::unique_ptr<SidebarView> view;
};

// The item menu's move submenu as entries renders it: "&&" is how a literal ampersand is written
// in action text, and groups are indented and shown as "topic / group / …" paths.
const QString kMoveTargets = QStringLiteral(
    "Przenieś do > Alfa && Co |     Alfa && Co / Klienci |     Alfa && Co / Klienci / Umowy |"
    "     Alfa && Co / Klienci / Umowy / Aneksy |     Alfa && Co / Prywatne | Beta | Gamma");
const QString kItemModes = QStringLiteral(
    "Analiza AI > Dziedzicz | 🔒 Wyłącz dla tego materiału | ✦ Włącz dla tego materiału");

} // namespace

TEST_F(Sidebar, ItemMenuFollowsTheItem) {
    const auto itemMenu
        = [&](const char* id) { return entries(*menu(Nav::item(QString::fromUtf8(id)))); };
    // The last entry of each place menu is that place's stats text, always disabled.
    const auto stats = [&](const char* id) {
        return state->stats(Nav::item(QString::fromUtf8(id))) + QStringLiteral(" (off)");
    };
    // The part every item menu shares; only the note entry varies, reading "Dodaj opis…" without a
    // user note and "Edytuj opis…" with one.
    const auto middle = [](const char* note) {
        return QStringList{QString::fromUtf8(note), "Dodaj zrzuty…", "---", kMoveTargets,
            "Dodaj do ulubionych", "Kopiuj link", kItemModes, "Pokaż w menedżerze plików"};
    };
    // Only i-done's menu starts with the disabled deploy entry; the trailing message gives the
    // reasons behind what is and is not listed.
    EXPECT_EQ(itemMenu("i-done"),
        QStringList({"Wdróż w Claude Code (off)"}) + middle("Dodaj opis…")
            + QStringList(
                {"Analizuj ponownie", "---", "Przenieś do Kosza", "---", stats("i-done")}))
        << "open change requests in a topic without a repository; a voice note without a "
           "recording file has nothing to download";
    EXPECT_EQ(itemMenu("i-error"),
        middle("Dodaj opis…")
            + QStringList(
                {"Analizuj ponownie", "---", "Przenieś do Kosza", "---", stats("i-error")}))
        << "a text item has no recording to download";

    // A user note and a running transcription together turn the note entry into "Edytuj opis…" and
    // disable both reanalysis and trashing.
    state->setUserNote(QStringLiteral("od klienta"), *state->item(QStringLiteral("i-ready")));
    startTranscribing(QStringLiteral("i-ready"));
    EXPECT_EQ(itemMenu("i-ready"),
        middle("Edytuj opis…")
            + QStringList({"Analizuj ponownie (off)", "---", "Przenieś do Kosza (off)", "---",
                stats("i-ready")}))
        << "an item being processed can be neither analysed again nor trashed";
    // An unknown id and home both give no menu at all.
    EXPECT_FALSE(menu(Nav::item(QStringLiteral("gone"))));
    EXPECT_FALSE(menu(Nav::home()));
}

TEST_F(Sidebar, FavouritesAndLinksOfEveryPlace) {
    const struct {
        Nav place;
        const char* link;
    } cases[] = {
        {Nav::project(QStringLiteral("alfa")), "vessamoor://temat/alfa"},
        {Nav::group(QStringLiteral("g-mid")), "vessamoor://grupa/g-mid"},
        {Nav::item(QStringLiteral("i-done")), "vessamoor://notatka/i-done"},
    };
    for (const auto& [place, link] : cases) {
        SCOPED_TRACE(link);
        // The clipboard is seeded with other text so a copy that did nothing fails the text
        // comparison.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        choose(place, QStringLiteral("Kopiuj link"));
        const auto* copied = QGuiApplication::clipboard()->mimeData();
        // The link is put on the clipboard as plain text only, with no other formats.
        EXPECT_EQ(copied->formats(), QStringList{QStringLiteral("text/plain")});
        EXPECT_EQ(copied->text(), QString::fromUtf8(link));

        choose(place, QStringLiteral("Dodaj do ulubionych"));
        EXPECT_TRUE(state->isFavorite(place));
        // Once the place is a favourite the add entry is gone; "Usuń z ulubionych" takes its place
        // and is chosen next.
        EXPECT_FALSE(entry(*menu(place), QStringLiteral("Dodaj do ulubionych")));
        choose(place, QStringLiteral("Usuń z ulubionych"));
        EXPECT_FALSE(state->isFavorite(place));
    }
    // A favourite row has the menu of its place.
    state->toggleFavorite(Nav::group(QStringLiteral("g-mid")));
    // "f:0" is the key of the first favourite row.
    const auto row = view->model().indexOf(QStringLiteral("f:0"));
    ASSERT_TRUE(row.isValid());
    // The menu opened from the favourite row's NavRole is the group's own: only group menus in
    // these tests carry "Nowa podgrupa".
    view->openMenu(row.data(SidebarModel::NavRole).value<Nav>(), QPoint(10, 10));
    ASSERT_TRUE(view->shownMenu());
    EXPECT_TRUE(entry(*view->shownMenu(), QStringLiteral("Nowa podgrupa")));
    // Closed so no popup outlives the test.
    view->shownMenu()->close();
}

TEST_F(Sidebar, PlaceMenusOfTopicsAndGroups) {
    const auto stats = [&](const Nav& place) { return state->stats(place) + " (off)"; };
    EXPECT_EQ(entries(*menu(Nav::project(QStringLiteral("alfa")))),
        QStringList({"Nowa grupa", "Nowa notatka tutaj", "Zmień nazwę…", "Ustawienia tematu…",
            "---", "Dodaj do ulubionych", "Kopiuj link",
            "Analiza AI > 🔒 Wyłączona — tylko lokalnie | ✦ Claude — analiza w chmurze", "---",
            "Przenieś do Kosza", "---", stats(Nav::project(QStringLiteral("alfa")))}));
    EXPECT_TRUE(stats(Nav::project(QStringLiteral("alfa"))).startsWith(QStringLiteral("4 ")));
    // While recording, "Nowa notatka tutaj" is disabled in the group menu.
    state->setRecording(true);
    // Here g-mid lies between g-top and g-low, so its own row is absent, its parent's row and its
    // subgroup's row are off, and topics are offered at top level.
    EXPECT_EQ(entries(*menu(Nav::group(QStringLiteral("g-mid")))),
        QStringList({"Nowa podgrupa", "Nowa notatka tutaj (off)", "Zmień nazwę…",
            "Przenieś do > Alfa && Co (najwyższy poziom) |     Alfa && Co / Klienci (off) |     "
            "Alfa && Co / Klienci / Umowy / Aneksy (off) |     Alfa && Co / Prywatne | Beta "
            "(najwyższy poziom) | Gamma (najwyższy poziom)",
            "Dodaj do ulubionych", "Kopiuj link",
            "Analiza AI > Dziedzicz z tematu / grupy nadrzędnej | 🔒 Wyłączona — tylko lokalnie | "
            "✦ Claude — analiza w chmurze",
            "---", "Przenieś do Kosza", "---", stats(Nav::group(QStringLiteral("g-mid")))}))
        << "a group moves nowhere below itself nor to where it is";
    state->setRecording(false);

    choose(Nav::group(QStringLiteral("g-off")),
        QStringLiteral("Dziedzicz z tematu / grupy nadrzędnej"));
    // Choosing inherit leaves the group with no AI mode of its own.
    EXPECT_FALSE(state->group(QStringLiteral("g-off"))->group.aiMode);
    choose(Nav::group(QStringLiteral("g-mid")), QStringLiteral("Beta (najwyższy poziom)"));
    // Moving g-mid carries its subgroup g-low along into beta.
    EXPECT_EQ(state->group(QStringLiteral("g-low"))->project.id, QStringLiteral("beta"));
    state->setNav(Nav::project(QStringLiteral("gamma")));
    choose(Nav::project(QStringLiteral("gamma")), QStringLiteral("Przenieś do Kosza"));
    EXPECT_FALSE(state->project(QStringLiteral("gamma")));
    // Trashing the topic being shown sends navigation home.
    EXPECT_EQ(state->nav, Nav::home());
    // The entry text includes "&&" because choose matches the action text, not the displayed
    // label.
    choose(Nav::item(QStringLiteral("i-beta")), QStringLiteral("Alfa && Co"));
    EXPECT_EQ(state->item(QStringLiteral("i-beta"))->meta.projectId, QStringLiteral("alfa"));
}

TEST_F(Sidebar, NewGroupsAreNamedOrRemovedAgain) {
    const auto groups = [&] {
        return state->project(QStringLiteral("gamma"))->groups.value_or(QList<ItemGroup>{});
    };
    // Cancelling the name of a group just made removes it.
    choose(Nav::project(QStringLiteral("gamma")), QStringLiteral("Nowa grupa"));
    ASSERT_EQ(groups().size(), 1);
    EXPECT_EQ(state->nav, Nav::group(groups()[0].id));
    ASSERT_TRUE(view->renameSheet());
    EXPECT_EQ(view->renameSheet()->field()->text(), QStringLiteral("Nowa grupa"));
    view->renameSheet()->reject();
    EXPECT_TRUE(groups().isEmpty());

    // A name of spaces keeps "Nowa grupa"; the plus button also opens the topic's row.
    view->newGroup(Nav::project(QStringLiteral("gamma")), true);
    EXPECT_TRUE(view->tree().expandedKeys().contains(QStringLiteral("p:gamma")));
    // A name of only spaces is treated as empty, so the default name stays.
    view->renameSheet()->field()->setText(QStringLiteral("   "));
    view->renameSheet()->accept();
    ASSERT_EQ(groups().size(), 1);
    EXPECT_EQ(groups()[0].name, QStringLiteral("Nowa grupa"));

    // Cancelling the rename of a group that was there before changes nothing.
    choose(Nav::group(groups()[0].id), QStringLiteral("Zmień nazwę…"));
    view->renameSheet()->reject();
    EXPECT_EQ(groups().size(), 1);
    choose(Nav::project(QStringLiteral("gamma")), QStringLiteral("Zmień nazwę…"));
    // The topic's rename sheet has its own title and placeholder, buttons in the order cancel then
    // save, and a fixed width of 360.
    EXPECT_EQ(view->renameSheet()->windowTitle(), QStringLiteral("Nazwa tematu"));
    EXPECT_EQ(view->renameSheet()->field()->placeholderText(), QStringLiteral("Nazwa"));
    QStringList buttons;
    for (const auto* button : view->renameSheet()->findChildren<QPushButton*>())
        buttons << button->text();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Anuluj"), QStringLiteral("Zapisz")}));
    EXPECT_EQ(view->renameSheet()->width(), 360);
    // Surrounding spaces are trimmed from the saved name.
    view->renameSheet()->field()->setText(QStringLiteral("  Gamma 2 "));
    view->renameSheet()->accept();
    EXPECT_EQ(state->project(QStringLiteral("gamma"))->name, QStringLiteral("Gamma 2"));

    // A new group's name is selected: typing names it.
    view->newGroup(Nav::project(QStringLiteral("gamma")), true);
    // The default name starts selected, so typed keys replace it instead of appending to it.
    QTest::keyClicks(view->renameSheet()->field(), QStringLiteral("Kuchnia"));
    view->renameSheet()->accept();
    EXPECT_EQ(groups().constLast().name, QStringLiteral("Kuchnia"));
}

TEST_F(Sidebar, TheTreeOpensDownToThePageShownAndStaysOpen) {
    state->setNav(Nav::item(QStringLiteral("i-ready")));
    // A reference, so the expanded keys are read as they stand after setNav.
    const auto& keys = view->tree().expandedKeys();
    for (const auto* key : {"p:alfa", "g:g-top", "g:g-mid", "g:g-low"})
        EXPECT_TRUE(keys.contains(QString::fromUtf8(key))) << key;
    // Navigating away leaves the opened rows open.
    state->setNav(Nav::home());
    EXPECT_TRUE(view->tree().isExpanded(view->model().indexOf(QStringLiteral("g:g-low"))));
    // A group that leaves and comes back (moved away and back) opens again.
    state->moveGroup(QStringLiteral("g-mid"), QStringLiteral("beta"), std::nullopt);
    state->moveGroup(QStringLiteral("g-mid"), QStringLiteral("alfa"), QStringLiteral("g-top"));
    EXPECT_TRUE(view->tree().isExpanded(view->model().indexOf(QStringLiteral("g:g-mid"))));
}

TEST_F(Sidebar, DropsOntoTreeRowsMoveItemsOfThisProcessAndImportTheRest) {
    auto& tree = view->tree();
    const auto dropOn = [&](const QString& key, QMimeData* data) {
        // The drop point is the center of the row's visual rect, so the drop lands on that row.
        const auto at = tree.visualRect(view->model().indexOf(key)).center();
        // A drop reaches the widget that took the drag's entry.
        QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &enter);
        QDropEvent event(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree.viewport(), &event);
        // The mime data is deleted only after both events have been handled.
        delete data;
        return event.isAccepted();
    };
    // Another run's item payload is no move; a file from outside is imported into the row's
    // place.
    auto* foreign = new QMimeData;
    // An item payload whose run id is not this process's: it is accepted but moves nothing, as
    // i-beta still in beta proves further down.
    foreign->setData(ItemDrag::mimeType(), "another-run\ni-beta");
    EXPECT_TRUE(dropOn(QStringLiteral("p:gamma"), foreign));
    auto* file = new QMimeData;
    const auto path = TestHome::writeFile("Desktop/umowa.txt", "Treść umowy");
    file->setUrls({QUrl::fromLocalFile(path)});
    EXPECT_TRUE(dropOn(QStringLiteral("p:beta"), file));
    // drop.log holds one line per drop; empty lines are skipped and a missing log gives an empty
    // list.
    const auto dropLog = [] {
        const auto log = FileIO::readBytes(Paths::root() + "/drop.log");
        return log ? QString::fromUtf8(*log).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    };
    // Two lines: the foreign payload's drop and the file's drop, in that order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropLog().size() == 2; }, 5000));
    // The file drop targets beta with no group, as one uri-list URL with no texts and no moves.
    EXPECT_TRUE(dropLog().at(1).contains(" target=beta/- types=[text/uri-list] "
                                         "urls=[\"umowa.txt\"] texts=0 moves=0"))
        << dropLog().at(1).toStdString();
    // The import copies off the GUI thread; it ends before the library it writes to goes.
    const auto imported = [&] {
        const auto inBeta = state->items(QStringLiteral("beta"), std::nullopt);
        return std::ranges::any_of(
            inBeta, [](const SessionItem& item) { return item.meta.title == u"umowa.txt"; });
    };
    // Polled, since the copy finishes off the GUI thread.
    ASSERT_EVENTUALLY(imported(), 5000);
    EXPECT_EQ(state->item(QStringLiteral("i-beta"))->meta.projectId, QStringLiteral("beta"));
    // A payload from ItemDrag::encode in this process is a move, so i-beta leaves beta for gamma.
    EXPECT_TRUE(dropOn(QStringLiteral("p:gamma"), ItemDrag::encode({QStringLiteral("i-beta")})));
    EXPECT_EQ(state->item(QStringLiteral("i-beta"))->meta.projectId, QStringLiteral("gamma"));
}

TEST_F(Sidebar, RecordButtonRecordsIntoTheInboxWhateverThePage) {
    InterfaceLanguage english("en");
    auto& button = view->recordButton();
    // When idle the trailing text is the record shortcut.
    EXPECT_EQ(button.trailingText(), QStringLiteral("Ctrl+Alt+N"));
    EXPECT_EQ(button.caption(), QStringLiteral("Record a note"));
    state->setNav(Nav::project(QStringLiteral("alfa")));
    button.click();
    ASSERT_TRUE(state->recording.isRecording);
    // The new note goes to the inbox even though a topic page is shown.
    EXPECT_EQ(state->recording.item->meta.projectId, QStringLiteral("_inbox"));
    EXPECT_EQ(button.caption(), QStringLiteral("Stop recording"));
    // While recording the trailing text is the running time; 0:01 comes after about a second.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.trailingText() == u"0:01"; }, 20000));
    state->setNav(Nav::project(QStringLiteral("beta")));
    // A second click stops the recording, from whichever page is shown.
    button.click();
    EXPECT_FALSE(state->recording.isRecording);
}

TEST_F(Sidebar, Snapshots) {
    startTranscribing(QStringLiteral("i-beta"));
    state->toggleFavorite(Nav::group(QStringLiteral("g-mid")));
    state->toggleFavorite(Nav::item(QStringLiteral("i-ready")));
    state->setNav(Nav::item(QStringLiteral("i-ready")));
    view->tree().expandKeys({QStringLiteral("p:beta")});
    // Pending events are settled so the first grab shows the expanded tree and favourites.
    settleEvents();
    Snapshot::Sheet sheet;
    sheet.add(QStringLiteral("sidebar"), Snapshot::grab(view.get()));

    const auto hovered = view->model().indexOf(QStringLiteral("g:g-mid"));
    // The hover is set on the delegate directly, so no real pointer is needed for the hovered
    // look.
    view->tree().delegate().setHover(hovered, SidebarDelegate::Part::more);
    view->tree().viewport()->update();
    state->setNav(Nav::project(QStringLiteral("alfa")));
    view->recordButton().click();
    ASSERT_TRUE(state->recording.isRecording);
    // A short wait lets the recording state be drawn before the grab.
    QTest::qWait(300);
    sheet.add(QStringLiteral("a hovered group while recording"), Snapshot::grab(view.get()));
    view->rename(RenameTarget::group(QStringLiteral("g-mid")));
    sheet.add(QStringLiteral("the rename sheet of a group"), view->renameSheet());
    view->renameSheet()->reject();
    sheet.save(QStringLiteral("sidebar"));
    // The recording is stopped only after the sheet is saved, so it does not outlive the test.
    state->stopNote();
}

TEST_F(Sidebar, AtTheNarrowestWidthTheRecordCaptionFitsWhole) {
    Snapshot::Sheet sheet;
    // A title with a newline and a tab, so the row must show text that spans several lines in the
    // model.
    state->setTitle(QStringLiteral("Rozmowa\nz klientem\tw sprawie umowy"),
        *state->item(QStringLiteral("i-done")));
    view->tree().expandKeys({QStringLiteral("p:alfa")});
    for (const char* language : {"pl", "en"}) {
        const InterfaceLanguage shown(language);
        // A new view per language, built after the language is switched, so all its texts are in
        // that language.
        SidebarView narrow(*state);
        narrow.resize(200, 700); // the divider's narrowest
        narrow.tree().expandKeys({QStringLiteral("p:alfa")});
        const auto image = Snapshot::grab(&narrow);
        auto& button = narrow.recordButton();
        // At 200 wide the idle caption still shows whole.
        EXPECT_EQ(button.shownTexts().caption, button.caption()) << language;

        // At the usual width the shortcut stands beside it at its full size.
        narrow.resize(290, 700);
        Snapshot::grab(&narrow);
        EXPECT_EQ(button.shownTexts().caption, button.caption()) << language;
        EXPECT_EQ(button.shownTexts().trailing, QStringLiteral("Ctrl+Alt+N")) << language;
        // At 290 wide the shortcut is drawn at size 12 beside the caption.
        EXPECT_EQ(button.shownTexts().trailingSize, 12) << language;
        sheet.add(QStringLiteral("narrowest (%1)").arg(language), image);

        // While recording, the caption is whole or its first word, never cut, beside the time.
        button.click();
        ASSERT_TRUE(state->recording.isRecording);
        narrow.resize(200, 700);
        const auto recording = Snapshot::grab(&narrow);
        const auto texts = button.shownTexts();
        // While recording the shown caption is either the whole caption or the L() text for
        // "Zakończ", and never shortened with "…".
        EXPECT_TRUE(texts.caption == button.caption() || texts.caption == L("Zakończ"))
            << language << ": " << texts.caption.toStdString();
        EXPECT_FALSE(texts.caption.contains(u'…')) << language;
        EXPECT_EQ(texts.trailing, button.trailingText()) << language;
        sheet.add(QStringLiteral("narrowest, recording (%1)").arg(language), recording);
        state->stopNote();
    }
    view->recordButton().click();
    ASSERT_TRUE(state->recording.isRecording);
    // Narrowed to 150, the button still shows the running time in full.
    view->recordButton().resize(150, view->recordButton().height());
    EXPECT_EQ(view->recordButton().shownTexts().trailing, view->recordButton().trailingText())
        << "the running time always shows";
    state->stopNote();
    sheet.save(QStringLiteral("sidebar_narrowest"));
}

TEST_F(Sidebar, ARowLosesItsHoverButtonsWhenASheetClosesWithThePointerElsewhere) {
    QApplication::setActiveWindow(view.get());
    // The view must be the active window for the activation changes below to take effect.
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    const auto row = view->model().indexOf(QStringLiteral("p:alfa"));
    view->tree().delegate().setHover(row, SidebarDelegate::Part::more);
    choose(Nav::project(QStringLiteral("alfa")), QStringLiteral("Zmień nazwę…"));
    auto* sheet = view->renameSheet();
    ASSERT_TRUE(sheet);
    QApplication::setActiveWindow(sheet);
    // The pointer is moved well past the view's right edge before the sheet closes.
    QCursor::setPos(view->mapToGlobal(QPoint(view->width() + 300, 20)));
    sheet->reject();
    // Deactivating and reactivating the view is the activation change after which the hover is
    // worked out again from where the pointer is.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(view.get());
    EXPECT_FALSE(view->tree().delegate().hoverIndex().isValid());

    // Back over a row, the row lights up again.
    QCursor::setPos(rowCenter(*view, QStringLiteral("p:beta")));
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(view.get());
    EXPECT_EQ(
        view->tree().delegate().hoverIndex(), view->model().indexOf(QStringLiteral("p:beta")));
}

TEST_F(Sidebar, TrashEntriesAreDrawnAsDestructive) {
    for (const auto& place : {Nav::project(QStringLiteral("alfa")),
             Nav::group(QStringLiteral("g-mid")), Nav::item(QStringLiteral("i-done"))}) {
        auto built = menu(place);
        ASSERT_TRUE(built);
        auto* trash = entry(*built, QStringLiteral("Przenieś do Kosza"));
        ASSERT_TRUE(trash);
        EXPECT_TRUE(DestructiveAction::isMarked(*trash));
        const auto actions = built->actions();
        // Only top-level actions are counted: exactly one of them, the trash entry, is marked.
        EXPECT_EQ(std::count_if(actions.cbegin(), actions.cend(),
                      [](const QAction* action) { return DestructiveAction::isMarked(*action); }),
            1)
            << "only removal is destructive";
    }
}
