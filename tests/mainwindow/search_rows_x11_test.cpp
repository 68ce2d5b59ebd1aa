/*
 * Sends real key presses through xdotool to a shown main window and checks that Down, Up and
 * Return move the keyboard between a search field and the rows it narrows. SetUp writes a library
 * with two topics, the first holding two groups, and AI off throughout, adds two inbox items and
 * one filed item, then shows the window and activates it. Each test waits for its widget to appear
 * before pressing anything. The helpers poll QApplication::focusWidget or the card's state with
 * qWaitFor, because the key events come from outside the process and arrive at their own pace.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>

#include "appstate/app_state.h"
#include "itempage/assign_card.h"
#include "itempage/item_page.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/home_page.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/triage_list.h"
#include "processing/account.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

using namespace LibraryFixture;

namespace {

// Item ids used both to write the items in SetUp and to find them later: the item page opens
// kCall, the triage list shows a card for kShot, and kKitchen is the one search hit.
const QString kCall = QStringLiteral("2024-03-02_090500__inbox");
const QString kShot = QStringLiteral("2024-03-02_090100__inbox");
const QString kKitchen = QStringLiteral("2024-03-01_100000_shop");

// A search field over the rows it narrows, in the main window, driven by keys alone: the
// assignment card's picker on an inbox item's page and in the home page's triage list, and the
// home page's local search (the library's AI is off).
class SearchRowsOnScreen : public ::testing::Test {
protected:
    void SetUp() override {
        auto config = configWith({
            project("shop", "Sklep internetowy",
                {group("g-pay", "Płatności"), group("g-books", "Księgowość")}),
            project("lodz", "Łódź — biuro"),
        });
        config.aiMode = AIMode::off;
        writeConfig(config);
        // Builds the adjuster that writeItem applies to each item's metadata. Every item becomes a
        // note carrying the given title, and the tests later match that title against row labels
        // and search text.
        const auto titled = [](const char* title) {
            return [title](SessionMeta& meta) {
                meta.kind = "note";
                meta.title = QString::fromUtf8(title);
            };
        };
        // std::nullopt leaves the item without a group.
        writeItem(kCall, "_inbox", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5)),
            titled("Telefon od Marka"));
        writeItem(kShot, "_inbox", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 1)),
            titled("Zrzut z przeglądarki"));
        writeItem(kKitchen, "shop", std::nullopt, QDateTime(QDate(2024, 3, 1), QTime(10, 0)),
            titled("Kuchnia z dębu"));
        state = std::make_unique<AppState>();
        window = std::make_unique<MainWindow>(*state, account);
        window->move(20, 20);
        window->show();
        // Keys sent by xdotool reach whichever window the desktop has active, so the window must
        // be both exposed and active before any test presses a key. ASSERT ends SetUp if either
        // wait runs out.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), TestDesktop::patienceMs));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), TestDesktop::patienceMs));
    }

    // Tab after Tab, each waited for, until the keyboard is where `reached` says or Tab has
    // been everywhere else.
    static bool tabTo(const std::function<bool(const QWidget*)>& reached) {
        // Holds the widgets Tab has already left. Meeting one of them again means the focus chain
        // has looped without reaching the target, so the loop returns false instead of tabbing
        // forever.
        QSet<QWidget*> seen;
        while (!reached(QApplication::focusWidget())) {
            auto* before = QApplication::focusWidget();
            if (seen.contains(before))
                return false;
            seen.insert(before);
            // Fails if the key cannot be sent or if focus does not move within the patience limit,
            // so a stuck focus chain ends the search rather than hanging.
            if (!Xdotool::key("Tab")
                || !QTest::qWaitFor(
                    [&] { return QApplication::focusWidget() != before; }, TestDesktop::patienceMs))
                return false;
        }
        return true;
    }

    // Presses the key and waits until the keyboard is on the widget `there` names.
    static bool press(const char* key, const std::function<bool(const QWidget*)>& there) {
        // Short-circuits: if the key cannot be sent, nothing is waited for. Otherwise the focus
        // widget is polled until `there` accepts it or the time runs out.
        return Xdotool::key(key)
            && QTest::qWaitFor(
                [&] { return there(QApplication::focusWidget()); }, TestDesktop::patienceMs);
    }

    // The row of the open picker that shows `title`.
    static std::function<bool(const QWidget*)> row(const AssignCard& card, const char* title) {
        // The card is captured by reference, so the returned predicate must not outlive it. The
        // title is read as UTF-8 for each comparison.
        return [&card, title](const QWidget* focused) {
            const auto* popup = card.pickerPopup();
            // A null focus, a closed popup or a focused widget outside the popup is never the row.
            if (!focused || !popup || !popup->isAncestorOf(focused))
                return false;
            // A row matches only when one of its labels reads exactly the title. A row whose label
            // merely contains the text does not match.
            for (const auto* label : focused->findChildren<QLabel*>()) {
                if (label->text() == QString::fromUtf8(title))
                    return true;
            }
            return false;
        };
    }

    // Tab to the card's picker button and open the picker with Space.
    static bool openPicker(const AssignCard& card) {
        // Space on the focused picker button opens the popup. Success means focus has landed in
        // the popup's own search field.
        return tabTo([&](const QWidget* focused) { return focused == card.pickerButton(); })
            && press("space", [&](const QWidget* focused) {
                   return card.pickerPopup() && focused == card.pickerPopup()->searchField();
               });
    }

    static bool closed(const AssignCard& card) {
        // Waits for the picker to close, which Return on a row does after choosing it.
        return QTest::qWaitFor([&] { return !card.isPickerOpen(); }, TestDesktop::patienceMs);
    }

    Account account;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> window;
};

// Row order follows the library: a topic row, then its groups, then the next topic. Up from the
// first row goes back to the field.
TEST_F(SearchRowsOnScreen, DownAndReturnChooseAPlaceInThePickerOfAnItemsPage) {
    state->setNav(Nav::item(kCall));
    AssignCard* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            card = window->pageStack()->findChild<ItemPage*>()
                ? window->pageStack()->findChild<ItemPage*>()->findChild<AssignCard*>()
                : nullptr;
            return card && card->isVisible();
        },
        TestDesktop::patienceMs));
    ASSERT_TRUE(openPicker(*card));
    auto* field = card->pickerPopup()->searchField();
    const auto inField = [field](const QWidget* focused) { return focused == field; };

    // Down into the rows and Up back out of them.
    ASSERT_TRUE(press("Down", row(*card, "Sklep internetowy")));
    ASSERT_TRUE(press("Down", row(*card, "Płatności")));
    ASSERT_TRUE(press("Up", row(*card, "Sklep internetowy")));
    ASSERT_TRUE(press("Up", inField));

    // Return in the field chooses nothing; Return on a row of the narrowed list chooses it.
    ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("ksieg")}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return field->text() == u"ksieg"; }, TestDesktop::patienceMs));
    // Return while the field has focus must choose nothing. The next Down still lands on the first
    // row, with the picker open and no target set.
    ASSERT_TRUE(Xdotool::key("Return"));
    ASSERT_TRUE(press("Down", row(*card, "Sklep internetowy")));
    EXPECT_TRUE(card->isPickerOpen());
    EXPECT_EQ(card->target(), std::nullopt);
    // The filter has no diacritics yet still matches the group whose name has them, and Płatności
    // is filtered out, so Down goes straight from the topic row to Księgowość.
    ASSERT_TRUE(press("Down", row(*card, "Księgowość")));
    ASSERT_TRUE(Xdotool::key("Return"));
    ASSERT_TRUE(closed(*card));
    EXPECT_EQ(card->target(), (Place{"shop", "g-books"}));
    EXPECT_EQ(state->item(kCall)->meta.projectId, u"_inbox") << "chosen, not filed";
}

// The same keys on a card in the home page's triage list. Four Downs walk every row in order, and
// Return on the second topic picks a place with no group.
TEST_F(SearchRowsOnScreen, DownAndReturnChooseAPlaceInThePickerOfATriageCard) {
    AssignCard* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            auto* home = window->pageStack()->findChild<HomePage*>();
            // The home page and its entry may not exist yet. Each poll looks again and leaves card
            // null until they do.
            auto* entry = home ? home->triageList()->entry(kShot) : nullptr;
            card = entry ? entry->findChild<AssignCard*>() : nullptr;
            return card && card->isVisible();
        },
        TestDesktop::patienceMs));
    ASSERT_TRUE(openPicker(*card));
    ASSERT_TRUE(press("Down", row(*card, "Sklep internetowy")));
    ASSERT_TRUE(press("Down", row(*card, "Płatności")));
    ASSERT_TRUE(press("Down", row(*card, "Księgowość")));
    ASSERT_TRUE(press("Down", row(*card, "Łódź — biuro")));
    ASSERT_TRUE(Xdotool::key("Return"));
    ASSERT_TRUE(closed(*card));
    EXPECT_EQ(card->target(), (Place{"lodz", std::nullopt}));
}

TEST_F(SearchRowsOnScreen, DownAndReturnOpenAHitOfTheLocalSearch) {
    LocalSearch* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            search = window->pageStack()->findChild<LocalSearch*>();
            return search && search->isVisible();
        },
        TestDesktop::patienceMs));
    // The field is reached by Tab alone, as a keyboard user would.
    ASSERT_TRUE(tabTo([&](const QWidget* focused) { return focused == search->field(); }));
    ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("kuchnia")}));
    // Exactly one row must remain: the filed item titled Kuchnia. Neither inbox title matches the
    // typed word.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return search->rows().size() == 1; }, TestDesktop::patienceMs));
    // Checks that the list is not empty before comparing the focus against its first row.
    const auto onHit = [&](const QWidget* focused) {
        return !search->rows().isEmpty() && focused == search->rows().first();
    };
    ASSERT_TRUE(press("Down", onHit));
    ASSERT_TRUE(press("Up", [&](const QWidget* focused) { return focused == search->field(); }));
    ASSERT_TRUE(press("Down", onHit));
    // Return on the hit opens the item, which shows up as the state's nav changing to that item.
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return state->nav == Nav::item(kKitchen); }, TestDesktop::patienceMs));
}

} // namespace
