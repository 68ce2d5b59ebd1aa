/*
 * Opens the activity pill's popover on a desktop whose free area is set to 1024 by 600. Running
 * asks are then added one at a time, and after each the popover's frame must stay inside that area
 * and clear of the pill. By the end it must have grown past its opened height and must scroll its
 * rows. The state the top bar reads comes from the SidebarLibrary fixture.
 */
#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "look/settled_layout.h"
#include "mainwindow/activity_indicator.h"
#include "mainwindow/top_bar.h"
#include "sidebar_library.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"

namespace {

class ActivityPopoverOnSmallScreen : public SidebarLibrary {
protected:
    // The free area the desktop is given; the window is made 30 pixels shorter, so the screen has
    // room below it.
    static constexpr QRect kFree{0, 0, 1024, 600};
};

// Jobs that start while the list is open make it grow up to the room below the pill, inside the
// free area and clear of the pill; beyond that its rows scroll.
TEST_F(ActivityPopoverOnSmallScreen, GrowsWithItsJobsInsideTheScreen) {
    Snapshot::useTheme();
    const TestDesktop::FreeArea panel(kFree);
    ASSERT_TRUE(panel.applied());
    QWidget window;
    window.setGeometry(kFree.adjusted(0, 0, 0, -30));
    auto* bar = new TopBar(*state, &window);
    bar->setGeometry(0, 0, window.width(), TopBar::barHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 20000));
    auto& pill = *bar->activityIndicator();
    pill.togglePopover();
    auto* popover = pill.popover();
    ASSERT_TRUE(popover);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popover, 20000));
    // The pill's rectangle in global coordinates, so it can be compared with the popover's
    // top-level geometry.
    const QRect pillFrame(pill.mapToGlobal(QPoint(0, 0)), pill.size());
    const int opened = popover->height();

    // Each insert adds a running ask, and asksChanged lets the popover rebuild its list before its
    // geometry is read.
    for (int n = 0; n < 30; ++n) {
        state->processing.asks.insert(QStringLiteral("q%1").arg(n),
            AskResult{QStringLiteral("Pytanie %1").arg(n), std::nullopt, true});
        emit state->asksChanged();
        const auto frame = popover->geometry();
        EXPECT_TRUE(kFree.contains(frame)) << n << " jobs: " << TestDesktop::text(frame);
        EXPECT_FALSE(frame.intersects(pillFrame)) << n << " jobs: " << TestDesktop::text(frame);
    }
    EXPECT_GT(popover->height(), opened);
    const auto* scroll = popover->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    // The scroll range is polled for up to 20 seconds rather than read once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scroll->verticalScrollBar()->maximum() > 0; }, 20000))
        << "thirty jobs scroll";
    // Layouts are settled before grabbing so the saved picture shows the final sizes.
    settleLayouts(*popover);
    Snapshot::save(popover->grab().toImage(), QStringLiteral("activity_popover_small_screen"));
}

} // namespace
