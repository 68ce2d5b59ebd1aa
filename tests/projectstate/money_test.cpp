/*
 * Checks Money::format and Money::costTotal under a chosen interface language. Expected Polish
 * text is written with underscores, which pl() turns into the non-breaking group separator.
 * Formatting rounds to whole units, shows a missing amount as a dash, and uses zł when no currency
 * is given. Totals skip estimates and costs without an amount, and they keep each currency in its
 * own sum.
 */
#include <gtest/gtest.h>

#include "projectstate/money.h"
#include "support/interface_language.h"

namespace {

const QChar kGroup(0x00A0); // the Polish group separator

// Lets expected Polish strings be written readably: 12_000 becomes 12 000 with a non-breaking
// space.
QString pl(const char* text) {
    return QString::fromUtf8(text).replace(u'_', kGroup);
}

ProjectState::Cost cost(std::optional<double> amount, std::optional<QString> currency = {},
    std::optional<QString> status = {}) {
    // A running counter gives each cost a distinct id, so the costs in one table never share an
    // id.
    static int next = 0;
    return {QString::number(++next), QStringLiteral("pozycja"), amount, currency, status, {}, {}};
}

TEST(Money, FormatsWholeAmountsInTheInterfaceLocale) {
    // Rounding goes half to even: 1234.5 gives 1234 and 1235.5 gives 1236. PLN in any case prints
    // as zł, while other codes keep the case they were stored in. Polish groups digits only from
    // five digits up, so 1234 stays ungrouped, while English groups with commas from four.
    const struct {
        const char* language;
        std::optional<double> amount;
        std::optional<QString> currency;
        QString expected;
    } cases[] = {
        {"pl", std::nullopt, "EUR", "—"},
        {"pl", 1234.5, std::nullopt, pl("1234 zł")}, // half to even
        {"pl", 1235.5, "PLN", pl("1236 zł")},
        {"pl", 12000, "pln", pl("12_000 zł")},
        {"pl", 1234567, "eur", pl("1_234_567 eur")}, // the code as stored
        {"pl", -25000, "EUR", pl("-25_000 EUR")},
        {"pl", 0, std::nullopt, pl("0 zł")},
        {"en", 1234.5, std::nullopt, "1,234 zł"},
        {"en", 1234567, "USD", "1,234,567 USD"},
        {"en", 999, "EUR", "999 EUR"},
    };
    for (const auto& c : cases) {
        InterfaceLanguage language(c.language);
        EXPECT_EQ(Money::format(c.amount, c.currency), c.expected)
            << c.language << " " << c.amount.value_or(-1);
    }
}

TEST(Money, TotalsCountQuotesAndSumEachCurrencyApart) {
    InterfaceLanguage polish("pl");
    // The leading currency is the first cost's, estimates included. The budget follows z in that
    // currency, and other currencies follow +. For example, 500 EUR plus 250 eur (matched
    // regardless of case) gives 750 EUR against a 2000 EUR budget, with 12 000 zł kept apart. An
    // empty leading sum is dropped only when there is no budget and another currency has a sum.
    const struct {
        const char* name;
        QList<ProjectState::Cost> costs;
        std::optional<double> budget;
        QString expected;
    } cases[] = {
        {"estimates and costs without amount are left out",
            {cost(5000, {}, "szacunek"), cost(3000, {}, "zaakceptowane"), cost(2000),
                cost(std::nullopt)},
            std::nullopt, pl("5000 zł")},
        {"only estimates", {cost(5000, "EUR", "szacunek")}, std::nullopt, pl("0 EUR")},
        {"a budget in the leading currency", {cost(3000, "PLN"), cost(4000)}, 10000,
            pl("7000 zł z 10_000 zł")},
        {"two currencies are never added", {cost(12000, "PLN"), cost(500, "EUR")}, std::nullopt,
            pl("12_000 zł + 500 EUR")},
        {"the budget is read in the first cost's currency only",
            {cost(500, "EUR"), cost(12000, "PLN"), cost(250, "eur")}, 2000,
            pl("750 EUR z 2000 EUR + 12_000 zł")},
        {"an estimate decides the budget's currency",
            {cost(1000, "EUR", "szacunek"), cost(3000, "PLN")}, 5000,
            pl("0 EUR z 5000 EUR + 3000 zł")},
        {"without a budget the empty leading currency is left out",
            {cost(1000, "EUR", "szacunek"), cost(3000, "PLN")}, std::nullopt, pl("3000 zł")},
        {"\"szacunek\" must match exactly", {cost(100, {}, "Szacunek")}, std::nullopt,
            pl("100 zł")},
    };
    for (const auto& c : cases) {
        ProjectState state;
        state.costs = c.costs;
        state.budget = c.budget;
        EXPECT_EQ(Money::costTotal(state), c.expected) << c.name;
    }
}

} // namespace
