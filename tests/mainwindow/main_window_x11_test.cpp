#include <gtest/gtest.h>

#include <QProcess>
#include <QSettings>
#include <QTest>

#include "look/hover_icon_button.h"
#include "mainwindow/main_window.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_view.h"
#include "processing/account.h"
#include "sidebar_library.h"
#include "support/xdotool.h"

namespace {

class MainWindowOnScreen : public SidebarLibrary {
protected:
    void SetUp() override {
        SidebarLibrary::SetUp();
        window = std::make_unique<MainWindow>(*state, account);
        window->move(20, 20);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    Account account;
    std::unique_ptr<MainWindow> window;
};

TEST_F(MainWindowOnScreen, ClickAProjectToggleTheSidebarAndDragTheDivider) {
    ASSERT_TRUE(Xdotool::click(rowCenter(*window->sidebar(), QStringLiteral("p:beta"))));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state->nav == Nav::project(QStringLiteral("beta")); }, 3000));

    ASSERT_TRUE(Xdotool::key("ctrl+backslash"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->sidebar()->isVisible(); }, 3000));
    EXPECT_TRUE(window->sidebarHidden());
    ASSERT_TRUE(Xdotool::key("ctrl+backslash"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebar()->isVisible(); }, 3000));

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
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebar()->width() == 350; }, 3000))
        << window->sidebar()->width();
    EXPECT_FALSE(window->sidebarHidden()) << "a drag does not collapse";
    EXPECT_EQ(QSettings().value(QStringLiteral("sidebarWidth")).toInt(), 350);

    // A click on the line collapses the sidebar; the button left of the top bar brings it back.
    ASSERT_TRUE(Xdotool::click(divider->mapToGlobal(divider->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->sidebarHidden(); }, 3000));
    const auto* button = window->showSidebarButton();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isVisible(); }, 3000));
    ASSERT_TRUE(Xdotool::click(button->mapToGlobal(button->rect().center())));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->sidebarHidden(); }, 3000));
}

} // namespace
