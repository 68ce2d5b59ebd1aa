/*
 * Checks that AppState::format shows seconds as minutes:seconds, dropping fractions (75.9 gives
 * 1:15) and never rolling minutes into hours. Negative, NaN, infinite or huge values all show as
 * 0:00.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "appstate/app_state.h"

namespace {

TEST(TimeFormat, WholeMinutesAndCutSecondsAndNoTimeAsTheStart) {
    const struct {
        double seconds;
        const char* shown;
    } cases[] = {
        {75.9, "1:15"},
        {3605, "60:05"},
        {0, "0:00"},
        {-3, "0:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {-std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppState::format(c.seconds), QString::fromLatin1(c.shown)) << c.seconds;
}

} // namespace
