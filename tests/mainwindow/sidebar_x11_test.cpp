/*
 * Drives the sidebar on a real X display with xdotool: clicking place rows and the ask row,
 * right-clicking an item for its menu, clicking a favourite, dragging an item onto another topic,
 * and clicking the record button to start and stop a note. The SidebarOnScreen fixture gives the
 * state FakeRecorders recorders with micAccess returning true, places a 290×860 view at (40, 40)
 * and waits until it is exposed, so the screen points from rowCenter hit live rows. Since input
 * comes from outside the process, most outcomes are checked by polling with qWaitFor.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "appstate/sidebar_model.h"
#include "capture/fake_recorders.h"
#include "capture/recording_controller.h"
#include "mainwindow/sidebar_record_button.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "sidebar_library.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

using Xdotool::click;

class SidebarOnScreen : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        state->recordingController().recorders
            = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
        state->recordingController().recorders.micAccess = [] { return true; };
        view = std::make_unique<SidebarView>(*state);
        // A fixed position on screen, so global row coordinates stay put during the test.
        view->setGeometry(40, 40, 290, 860);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get(), TestDesktop::patienceMs));
    }

    std::unique_ptr<SidebarView> view;
};

} // namespace

TEST_F(SidebarOnScreen, ClicksRightClicksDragsAndRecords) {
    // Places.
    const struct {
        const char* key;
        Nav nav;
    } places[] = {
        {"inbox", Nav::inbox()},
        {"trash", Nav::trash()},
        {"p:beta", Nav::project(QStringLiteral("beta"))},
        {"home", Nav::home()},
    };
    for (const auto& [key, nav] : places) {
        // Each click is followed by a wait until navigation reaches that row's place.
        ASSERT_TRUE(click(rowCenter(*view, QString::fromLatin1(key))));
        EXPECT_TRUE(QTest::qWaitFor([&] { return state->nav == nav; }, 20000)) << key;
    }
    EXPECT_TRUE(view->tree().isExpanded(view->model().indexOf(QStringLiteral("p:beta"))))
        << "a tap opens a closed topic";
    QSignalSpy askFocus(state.get(), &AppState::askFocusRequested);
    state->setNav(Nav::item(QStringLiteral("i-ready")));
    // Clicking the ask row from an item page goes home and emits askFocusRequested exactly once.
    ASSERT_TRUE(click(rowCenter(*view, QStringLiteral("ask"))));
    EXPECT_EQ(state->nav, Nav::home());
    EXPECT_EQ(askFocus.count(), 1);

    // The item menu on a right click.
    ASSERT_TRUE(click(rowCenter(*view, QStringLiteral("i:i-error")), "3"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view->shownMenu() && view->shownMenu()->isVisible(); }, 20000));
    // The menu takes the keyboard once the server has mapped it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->shownMenu(), TestDesktop::patienceMs));
    QStringList texts;
    for (const auto* action : view->shownMenu()->actions())
        texts.append(action->text());
    for (const auto* shown : {"Dodaj zrzuty…", "Dodaj do ulubionych", "Kopiuj link",
             "Pokaż w menedżerze plików", "Analizuj ponownie", "Przenieś do Kosza"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(shown))) << shown;
    // The last entry is the item's stats text; the item menu here has no deploy entry and, for a
    // text item, no recording download.
    EXPECT_EQ(texts.last(), state->stats(Nav::item(QStringLiteral("i-error"))));
    EXPECT_FALSE(texts.contains(QStringLiteral("Wdróż w Claude Code")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Pobierz nagranie…"))) << "a text item";
    ASSERT_TRUE(Xdotool::run({QStringLiteral("key"), QStringLiteral("Escape")}));
    // Escape closes the menu, after which the view reports no shown menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view->shownMenu(); }, 20000));

    // A favourite row shows its page.
    state->toggleFavorite(Nav::group(QStringLiteral("g-mid")));
    ASSERT_TRUE(click(rowCenter(*view, QStringLiteral("f:0"))));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state->nav == Nav::group(QStringLiteral("g-mid")); }, 20000));

    // Dragging an item row onto another topic files it there.
    const auto from = rowCenter(*view, QStringLiteral("i:i-beta"));
    const auto to = rowCenter(*view, QStringLiteral("p:gamma"));
    // One chained xdotool run, started without waiting: the drag runs its own event loop
    // until the button is released.
    QStringList gesture{QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
        QStringLiteral("1")};
    // Eight evenly spaced moves from the row to the target: step k lands at from + (to −
    // from)·k/8, so step 4 is the midpoint, with 0.06 s between moves.
    for (int step = 1; step <= 8; ++step) {
        const auto at = from + (to - from) * step / 8;
        gesture += {QStringLiteral("sleep"), QStringLiteral("0.06"), QStringLiteral("mousemove"),
            QString::number(at.x()), QString::number(at.y())};
    }
    // A pause before the release lets the last move reach the target row first.
    gesture += {QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mouseup"),
        QStringLiteral("1")};
    QProcess drag;
    // Started without waiting, as the drag runs its own event loop until the button is released.
    drag.start(QStringLiteral("xdotool"), gesture);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return state->item(QStringLiteral("i-beta"))->meta.projectId == u"gamma"; }, 8000));
    // The xdotool process must have ended before the next clicks are sent.
    EXPECT_TRUE(QTest::qWaitFor([&] { return drag.state() == QProcess::NotRunning; }, 5000));

    // The record button starts a note, shows its running time and stops it.
    QTest::qWait(300);
    auto& button = view->recordButton();
    // The button's center in global coordinates, clicked once to start and once to stop.
    const auto record = button.mapToGlobal(button.rect().center());
    ASSERT_TRUE(click(record));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recording.isRecording; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return button.trailingText() == u"0:01"; }, 20000));
    ASSERT_TRUE(click(record));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !state->recording.isRecording; }, 20000));
}
