#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include "appstate/sidebar_model.h"
#include "look/hover_icon_button.h"
#include "look/keyboard_hand_back.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "platform/x11_windows.h"
#include "processing/account.h"
#include "sidebar_library.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

class MainWindowOnScreen : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        window = std::make_unique<MainWindow>(*state, account);
        window->move(20, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), TestDesktop::patienceMs));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), TestDesktop::patienceMs));
    }

    // The sidebar row's menu, opened with a right click and on the screen.
    QMenu* openRowMenu(const QString& row) {
        if (!Xdotool::click(rowCenter(*window->sidebar(), row), "3"))
            return nullptr;
        QMenu* menu = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                menu = window->sidebar()->shownMenu();
                return menu && menu->isVisible();
            },
            TestDesktop::patienceMs);
        return shown ? menu : nullptr;
    }

    static bool clickEntry(QMenu& menu, const QString& entry) {
        for (auto* action : menu.actions()) {
            if (action->text() == entry)
                return Xdotool::click(menu, menu.actionGeometry(action).center());
        }
        return false;
    }

    // The sheet or prompt that opened, once keys and clicks reach it: once the server shows it
    // and gives it the focus.
    static QDialog* shownDialog() {
        QPointer<QDialog> dialog;
        const bool shown = QTest::qWaitFor(
            [&] {
                dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                return dialog && dialog->isVisible();
            },
            TestDesktop::patienceMs);
        return shown && QTest::qWaitForWindowActive(dialog, TestDesktop::patienceMs) ? dialog.data()
                                                                                     : nullptr;
    }

    Account account;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowOnScreen, ClickAProjectToggleTheSidebarAndDragTheDivider) {
    ASSERT_TRUE(Xdotool::click(rowCenter(*window->sidebar(), QStringLiteral("p:beta"))));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state->nav == Nav::project(QStringLiteral("beta")); }, 20000));

    ASSERT_TRUE(Xdotool::key("ctrl+backslash"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->sidebar()->isVisible(); }, 20000));
    EXPECT_TRUE(window->sidebarHidden());
    ASSERT_TRUE(Xdotool::key("ctrl+backslash"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebar()->isVisible(); }, 20000));

    // A real drag, from the line 60 pixels to the right, in one xdotool run.
    const auto* divider = window->divider();
    const auto from = divider->mapToGlobal(divider->rect().center());
    QStringList gesture{QStringLiteral("mousemove"), QStringLiteral("--sync"),
        QString::number(from.x()), QString::number(from.y()), QStringLiteral("mousedown"),
        QStringLiteral("1")};
    for (int step = 1; step <= 6; ++step)
        gesture += {QStringLiteral("sleep"), QStringLiteral("0.04"), QStringLiteral("mousemove"),
            QString::number(from.x() + 10 * step), QString::number(from.y())};
    gesture += {QStringLiteral("mouseup"), QStringLiteral("1")};
    ASSERT_TRUE(Xdotool::run(gesture));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebar()->width() == 350; }, 20000))
        << window->sidebar()->width();
    EXPECT_FALSE(window->sidebarHidden()) << "a drag does not collapse";
    EXPECT_EQ(QSettings().value(QStringLiteral("sidebarWidth")).toInt(), 350);

    // A click on the line collapses the sidebar; the button left of the top bar brings it back.
    ASSERT_TRUE(Xdotool::click(*divider));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebarHidden(); }, 20000));
    const auto* button = window->showSidebarButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 20000));
    ASSERT_TRUE(Xdotool::click(*button));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->sidebarHidden(); }, 20000));
}

TEST_F(MainWindowOnScreen, ARowLosesItsHoverButtonsWhenASheetClosesWithThePointerElsewhere) {
    const auto& delegate = window->sidebar()->tree().delegate();
    const auto rowCentre = rowCenter(*window->sidebar(), QStringLiteral("p:beta"));
    const auto pressCancel = [](QDialog& sheet) -> bool {
        for (auto* button : sheet.findChildren<QPushButton*>()) {
            if (button->text() == u"Anuluj")
                return Xdotool::click(*button);
        }
        return false;
    };
    const auto pressEscape = [](QDialog&) { return Xdotool::key("Escape"); };
    struct Case {
        const char* entry;
        std::function<bool(QDialog&)> close;
    };
    for (const auto& c :
        {Case{"Ustawienia tematu…", pressEscape}, Case{"Zmień nazwę…", pressCancel}}) {
        auto* menu = openRowMenu(QStringLiteral("p:beta"));
        ASSERT_TRUE(menu) << c.entry;
        EXPECT_TRUE(delegate.hoverIndex().isValid()) << c.entry << ": the row under the pointer";
        ASSERT_TRUE(clickEntry(*menu, QString::fromUtf8(c.entry))) << c.entry;
        const QPointer<QDialog> sheet = shownDialog();
        ASSERT_TRUE(sheet) << c.entry;

        // Over the page, away from the sheet, then closed.
        const auto* page = window->pageStack();
        ASSERT_TRUE(Xdotool::moveTo(*page, QPoint(page->width() - 20, page->height() - 20)));
        ASSERT_TRUE(c.close(*sheet)) << c.entry;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, 20000))
            << c.entry;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !delegate.hoverIndex().isValid(); }, 20000))
            << c.entry << ": no row keeps its hover";

        // Back over the row, it lights up again.
        ASSERT_TRUE(Xdotool::moveTo(rowCentre + QPoint(0, 1)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return delegate.hoverIndex().isValid(); }, 20000))
            << c.entry;
    }
}

// Keys alone reach every place of the sidebar: Tab comes in at the page shown, Up and Down go
// from row to row (over nothing but the caption without a button), Right and Left open and
// close a topic and go into and out of it, Return shows the row's page as a click does, the
// menu key opens the row's menu and Return on the caption's "+" adds a topic. The row the keys
// are on wears the ring; a click takes it off, and the keys go on from the row clicked.
TEST_F(MainWindowOnScreen, TheKeysWalkTheSidebarAndOpenItsPlaces) {
    auto& sidebar = *window->sidebar();
    auto& tree = sidebar.tree();
    const auto keyOf
        = [](const QModelIndex& index) { return index.data(SidebarModel::KeyRole).toString(); };
    const auto ringOn = [&] { return keyOf(tree.delegate().focusRow()); };

    // Tab after Tab, each waited for, until Tab brings the keyboard to the sidebar (which may
    // have it first) or has been everywhere else.
    QSet<QWidget*> seen;
    do {
        auto* before = QApplication::focusWidget();
        ASSERT_FALSE(seen.contains(before)) << "Tab went round the window without the sidebar";
        seen.insert(before);
        ASSERT_TRUE(Xdotool::key("Tab"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::focusWidget() != before; }, TestDesktop::patienceMs));
    } while (!tree.hasFocus());
    EXPECT_EQ(keyOf(tree.currentIndex()), u"home") << "in at the page shown";
    EXPECT_EQ(ringOn(), u"home");

    // Presses the key and waits until the keys are on the row.
    const auto press = [&](const char* key, const char* row) {
        if (!Xdotool::key(key))
            return false;
        const bool there
            = QTest::qWaitFor([&] { return keyOf(tree.currentIndex()) == QLatin1String(row); },
                TestDesktop::patienceMs);
        EXPECT_TRUE(there) << key << " to " << row << ", on "
                           << keyOf(tree.currentIndex()).toStdString();
        EXPECT_EQ(ringOn(), QLatin1String(row)) << key;
        return there;
    };
    const auto shows = [&](const Nav& page) {
        return QTest::qWaitFor([&] { return state->nav == page; }, TestDesktop::patienceMs);
    };
    ASSERT_TRUE(press("Down", "inbox"));
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(shows(Nav::inbox()));
    for (const auto* row : {"ask", "topics", "p:alfa", "p:beta"})
        ASSERT_TRUE(press("Down", row));
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(shows(Nav::project(QStringLiteral("beta"))));
    const auto beta = sidebar.model().indexOf(QStringLiteral("p:beta"));
    EXPECT_TRUE(tree.isExpanded(beta)) << "Return opens a closed topic, as a click does";
    ASSERT_TRUE(press("Right", "i:i-beta"));
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(shows(Nav::item(QStringLiteral("i-beta"))));
    ASSERT_TRUE(press("Left", "p:beta"));
    ASSERT_TRUE(press("Left", "p:beta"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tree.isExpanded(beta); }, TestDesktop::patienceMs));
    ASSERT_TRUE(press("Right", "p:beta"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tree.isExpanded(beta); }, TestDesktop::patienceMs));
    ASSERT_TRUE(press("End", "trash"));
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(shows(Nav::trash()));

    // The menu key: the menu of the row the keys are on.
    ASSERT_TRUE(press("Up", "p:gamma"));
    ASSERT_TRUE(Xdotool::key("Menu"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return sidebar.shownMenu() && sidebar.shownMenu()->isVisible(); },
            TestDesktop::patienceMs));
    EXPECT_EQ(sidebar.shownMenu()->actions().last()->text(),
        state->stats(Nav::project(QStringLiteral("gamma"))));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sidebar.shownMenu(), TestDesktop::patienceMs));
    ASSERT_TRUE(Xdotool::key("Escape"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree.hasFocus(); }, TestDesktop::patienceMs));
    EXPECT_EQ(ringOn(), u"p:gamma");

    // A click shows the page as ever and takes the ring off; the keys go on from there.
    ASSERT_TRUE(Xdotool::click(rowCenter(sidebar, QStringLiteral("p:alfa"))));
    EXPECT_TRUE(shows(Nav::project(QStringLiteral("alfa"))));
    EXPECT_TRUE(tree.delegate().focusRow() == QModelIndex());
    ASSERT_TRUE(press("Down", "g:g-top"));

    // Return on the caption's "+" adds a topic and opens its settings.
    const auto topics = state->config.projects.size();
    ASSERT_TRUE(press("Home", "home"));
    for (const auto* row : {"inbox", "ask", "topics"})
        ASSERT_TRUE(press("Down", row));
    ASSERT_TRUE(Xdotool::key("Return"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return state->config.projects.size() == topics + 1; }, TestDesktop::patienceMs));
    const QPointer<QDialog> settings = shownDialog();
    ASSERT_TRUE(settings);
    ASSERT_TRUE(Xdotool::key("Escape"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !settings || !settings->isVisible(); }, TestDesktop::patienceMs));
}

// Every way to an existing topic, group or item that shows its name: a key typed there, and a
// sheet or prompt then closed with Escape, rename nothing. Only what was made a moment ago has
// its name selected, to be named by typing.
TEST_F(MainWindowOnScreen, AKeyTypedWhereAnExistingNameShowsRenamesNothing) {
    const auto handBack = std::make_unique<KeyboardHandBack>(*qApp);
    const auto fromMenu = [this](const char* row, const char* entry) {
        return [this, row, entry] {
            auto* menu = openRowMenu(QString::fromLatin1(row));
            return menu && clickEntry(*menu, QString::fromUtf8(entry));
        };
    };
    const auto showPage = [this](const char* row, Nav nav) {
        return [this, row, nav] {
            return Xdotool::click(rowCenter(*window->sidebar(), QString::fromLatin1(row)))
                && QTest::qWaitFor([&] { return state->nav == nav; }, TestDesktop::patienceMs);
        };
    };
    const auto topicGear = [this] {
        state->setNav(Nav::project(QStringLiteral("beta")));
        HoverIconButton* gear = nullptr;
        const auto shown = [&] {
            for (auto* button : window->pageStack()->findChildren<HoverIconButton*>()) {
                if (button->isVisible() && button->accessibleName() == u"Ustawienia tematu")
                    gear = button;
            }
            return gear != nullptr;
        };
        return QTest::qWaitFor(shown, TestDesktop::patienceMs) && Xdotool::click(*gear);
    };
    const auto clients = Nav::group(QStringLiteral("g-top"));
    struct Opening {
        const char* name;
        std::function<bool()> open;
        bool dialog;
    };
    const Opening openings[] = {
        {"the topic's settings from the sidebar", fromMenu("p:beta", "Ustawienia tematu…"), true},
        {"the topic's settings from its page", topicGear, true},
        {"the topic's rename prompt", fromMenu("p:beta", "Zmień nazwę…"), true},
        {"the group's rename prompt", fromMenu("g:g-top", "Zmień nazwę…"), true},
        {"the topic's page", showPage("p:beta", Nav::project(QStringLiteral("beta"))), false},
        {"the group's page", showPage("g:g-top", clients), false},
        {"the item's page", showPage("i:i-beta", Nav::item(QStringLiteral("i-beta"))), false},
    };
    const auto names = [this] {
        QStringList names{state->item(QStringLiteral("i-beta"))->title()};
        for (const auto& project : state->config.projects) {
            names.append(project.name);
            for (const auto& group : project.groups.value_or(QList<ItemGroup>{}))
                names.append(group.name);
        }
        return names;
    };
    // The groups of "Alfa & Co" in the sidebar.
    state->setNav(clients);
    for (const auto& opening : openings) {
        SCOPED_TRACE(opening.name);
        const auto before = names();
        state->setNav(Nav::home());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == window.get(); }, TestDesktop::patienceMs));
        ASSERT_TRUE(opening.open());
        if (opening.dialog) {
            const QPointer<QDialog> dialog = shownDialog();
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("x")}));
            // Handled after the key.
            ASSERT_TRUE(Xdotool::key("Escape"));
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return !dialog || !dialog->isVisible(); }, TestDesktop::patienceMs));
        } else {
            ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("x")}));
            // Leaving the page hands on an edit of its title; the click comes after the key.
            ASSERT_TRUE(showPage("home", Nav::home())());
        }
        EXPECT_EQ(names(), before);
    }
}

// The main window's first place on a 1280 x 720 free area, under openbox (whose frame adds 20
// pixels of title bar above and 5 below), under openbox too busy to tell its frame while the
// window is made, and with no window manager.
class FirstPlacement : public SidebarLibrary {
protected:
    Account account;
};

TEST_F(FirstPlacement, TheWholeWindowWithItsFrameFitsTheFreeArea) {
    const QRect free(0, 0, 1280, 720);
    struct Case {
        const char* what;
        std::optional<QSize> saved;
        bool manager;
        bool busyManager = false;
    };
    for (const auto& c : {
             Case{"default size under a window manager", {}, true},
             Case{"saved 1200 x 690 under a window manager", QSize(1200, 690), true},
             Case{"default size under a busy window manager", {}, true, true},
             Case{"default size without a window manager", {}, false},
             Case{"saved 1200 x 690 without a window manager", QSize(1200, 690), false},
         }) {
        std::optional<TestDesktop::WindowManager> manager;
        std::optional<TestDesktop::FreeArea> panel;
        if (c.manager) {
            manager.emplace(free);
            ASSERT_TRUE(manager->running()) << c.what;
        } else {
            panel.emplace(free);
            ASSERT_TRUE(panel->applied()) << c.what;
        }
        if (c.saved)
            QSettings().setValue(QStringLiteral("windowSize"), *c.saved);
        else
            QSettings().remove(QStringLiteral("windowSize"));

        if (c.busyManager)
            manager->setStopped(true);
        MainWindow window(*state, account);
        if (c.busyManager)
            manager->setStopped(false);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000)) << c.what;
        // The manager frames the window and the window settles in its place, as fast as the
        // machine goes.
        const auto expectedSize = c.saved ? std::optional(*c.saved) : std::nullopt;
        const auto placed = [&] {
            const auto frame = window.frameGeometry();
            return (!c.manager || frame != window.geometry()) && free.contains(frame)
                && (frame.center() - free.center()).manhattanLength() <= 2
                && (expectedSize ? window.size() == *expectedSize : frame.size() == free.size());
        };
        EXPECT_TRUE(QTest::qWaitFor(placed, 20000)) << c.what;
        const auto frame = window.frameGeometry();
        EXPECT_TRUE(free.contains(frame)) << c.what << ": frame " << frame.x() << ',' << frame.y()
                                          << ' ' << frame.width() << 'x' << frame.height();
        EXPECT_LE((frame.center() - free.center()).manhattanLength(), 2) << c.what;
        if (c.saved) {
            EXPECT_EQ(window.size(), *c.saved) << c.what;
        } else {
            EXPECT_EQ(frame.size(), free.size()) << c.what << ": as large as the area allows";
        }
        if (c.manager) {
            EXPECT_GE(window.geometry().y() - frame.y(), 20) << c.what << ": a title bar above";
        }
    }
}

// A window manager that frames the window only after the window is on the screen: one started
// later (the window shown, maximised or hidden meanwhile), one replacing another with frames of
// its own, one started again after the last one ended. The frame ends inside the free area.
TEST_F(FirstPlacement, AManagerThatFramesTheWindowLaterLeavesTheFrameInsideTheFreeArea) {
    const QRect free(0, 0, 1280, 720);
    enum class Meanwhile { shown, maximised, hidden, framedByAnother, managerRestarted };
    struct Case {
        const char* what;
        Meanwhile meanwhile;
    };
    for (const auto& c : {
             Case{"started after the window was shown", Meanwhile::shown},
             Case{"started while the window is maximised", Meanwhile::maximised},
             Case{"started while the window is hidden", Meanwhile::hidden},
             Case{"replacing one with other frames", Meanwhile::framedByAnother},
             Case{"started again after the last one ended", Meanwhile::managerRestarted},
         }) {
        const TestDesktop::FreeArea panel(free);
        ASSERT_TRUE(panel.applied()) << c.what;
        QSettings().remove(QStringLiteral("windowSize"));
        MainWindow window(*state, account);
        if (c.meanwhile == Meanwhile::maximised)
            window.showMaximized();
        else
            window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000)) << c.what;
        if (c.meanwhile == Meanwhile::hidden) {
            window.hide();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window.windowHandle()->isExposed(); }))
                << c.what;
        }

        std::optional<TestDesktop::WindowManager> manager;
        manager.emplace(free);
        ASSERT_TRUE(manager->running()) << c.what;
        if (c.meanwhile == Meanwhile::hidden)
            window.show();
        std::optional<QRect> frame;
        const auto settledInside = [&] {
            frame = TestDesktop::frameOnScreen(quint32(window.winId()));
            return frame && free.contains(*frame);
        };
        EXPECT_TRUE(QTest::qWaitFor(settledInside, 30000))
            << c.what << ": frame " << TestDesktop::text(frame);
        if (c.meanwhile == Meanwhile::maximised) {
            EXPECT_TRUE(window.isMaximized()) << c.what;
        }

        if (c.meanwhile == Meanwhile::managerRestarted) {
            manager.reset();
            manager.emplace(free);
            ASSERT_TRUE(manager->running()) << c.what;
            EXPECT_TRUE(QTest::qWaitFor(settledInside, 30000))
                << c.what << ": frame " << TestDesktop::text(frame);
        }
        if (c.meanwhile == Meanwhile::framedByAnother) {
            const auto before = frame;
            const auto extents = [&] { return X11Windows::frameExtents(quint32(window.winId())); };
            const auto oldExtents = extents();
            ASSERT_TRUE(manager->replace(QStringLiteral("Onyx"))) << c.what;
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return settledInside() && extents() != oldExtents; }, 30000))
                << c.what << ": frame " << TestDesktop::text(frame) << ", before "
                << TestDesktop::text(before);
        }
    }
}

} // namespace
