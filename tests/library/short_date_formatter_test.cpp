/*
 * Checks ShortDateFormatter against a fixed "now". Nearby days get relative words in both
 * languages, with Polish using a 24-hour clock and English a 12-hour one. Other days get a locale
 * date. Also checks that shared() returns one instance that keeps the language set at its first
 * use.
 */
#include <gtest/gtest.h>

#include "library/localization.h"
#include "library/short_date_formatter.h"

namespace {

TEST(ShortDateFormatter, RelativeDaysAndLocaleFormats) {
    // Fixing "now" at 18:00 on 12 March 2024 makes the results independent of the clock. For
    // example, 10 March is two days back and so gets the full date "10 mar 2024".
    const QDateTime now(QDate(2024, 3, 12), QTime(18, 0));
    const struct {
        bool polish;
        QDateTime date;
        QString expected;
    } cases[] = {
        {true, QDateTime(QDate(2024, 3, 12), QTime(14, 5)), "dzisiaj, 14:05"},
        {true, QDateTime(QDate(2024, 3, 11), QTime(9, 0)), "wczoraj, 09:00"},
        {true, QDateTime(QDate(2024, 3, 13), QTime(9, 0)), "jutro, 09:00"},
        {true, QDateTime(QDate(2024, 3, 10), QTime(23, 59)), "10 mar 2024, 23:59"},
        {false, QDateTime(QDate(2024, 3, 12), QTime(14, 5)), "Today at 2:05 PM"},
        {false, QDateTime(QDate(2024, 3, 11), QTime(9, 0)), "Yesterday at 9:00 AM"},
        {false, QDateTime(QDate(2023, 12, 1), QTime(0, 30)), "Dec 1, 2023 at 12:30 AM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShortDateFormatter(c.polish).format(c.date, now), c.expected);
}

TEST(ShortDateFormatter, SharedKeepsTheLanguageOfItsFirstUse) {
    // Polish is set before shared() is first called here. Switching to English afterwards must
    // neither give a new instance nor change its locale.
    UILang::setSetting("pl");
    const auto& shared = ShortDateFormatter::shared();
    UILang::setSetting("en");
    EXPECT_EQ(&ShortDateFormatter::shared(), &shared);
    EXPECT_EQ(shared.locale().language(), QLocale::Polish);
    // Clears the language setting so later tests start from the default.
    UILang::setSetting({});
}

} // namespace
