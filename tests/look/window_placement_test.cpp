/*
 * Checks WindowPlacement::keptInside, which moves a window's rectangle, shrinking it only where it
 * cannot fit, so that with its frame margins added it lies inside the available area.
 */
#include <gtest/gtest.h>

#include "look/window_placement.h"

// A window framed anew keeps its place and size as far as the free area allows.
TEST(WindowPlacement, AWindowFramedAnewKeepsWhatFitsAndMovesNoFurtherThanNeeded) {
    const QMargins titled(1, 20, 1, 5); // a title bar above, thin edges
    const QRect screen(0, 0, 1280, 720);
    struct Case {
        const char* what;
        QRect window;
        QMargins frame;
        QRect available;
        QRect expected;
    };
    // With the 1, 20, 1, 5 frame, a window past the right and bottom edges moves to x = 1280 - 1 -
    // 800 = 479 and y = 720 - 5 - 500 = 215; one larger than a 1024 by 600 area shrinks to 1022 by
    // 575 at 1, 20; one under a panel ending at 27 drops to 27 + 20 = 47.
    for (const auto& c : {
             Case{"inside with its frame", {100, 100, 800, 500}, titled, screen,
                 {100, 100, 800, 500}},
             Case{"the title bar above the screen", {0, 0, 1280, 720}, titled, screen,
                 {1, 20, 1278, 695}},
             Case{"past the right and bottom edges", {700, 400, 800, 500}, titled, screen,
                 {479, 215, 800, 500}},
             Case{"under a panel at the top", {200, 10, 800, 500}, titled, {0, 27, 1280, 693},
                 {200, 47, 800, 500}},
             Case{"larger than a small screen", {0, 0, 1360, 860}, titled, {0, 0, 1024, 600},
                 {1, 20, 1022, 575}},
             Case{"left of the screen without a frame", {-50, 0, 800, 500}, {}, screen,
                 {0, 0, 800, 500}},
         }) {
        const auto placed = WindowPlacement::keptInside(c.window, c.frame, c.available);
        EXPECT_EQ(placed, c.expected) << c.what;
        EXPECT_TRUE(c.available.contains(placed.marginsAdded(c.frame))) << c.what;
    }
}
