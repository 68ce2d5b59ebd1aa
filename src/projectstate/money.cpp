/*
 * Formats amounts as whole numbers in the interface locale and builds the costs' total line.
 * format rounds the amount, groups its digits through wholeNumber and adds "zł" or the stored
 * code; costTotal gathers one CurrencySum per upper-cased code, with the first cost's currency
 * always at the front, and formats each sum through format.
 */
#include "projectstate/money.h"

#include <algorithm>
#include <cmath>

#include <QList>
#include <QLocale>

#include "library/localization.h"

namespace Money {
namespace {

const QString kEstimate = QStringLiteral("szacunek");

// Upper-cased so "eur" and "EUR" share one sum; absent means PLN.
QString code(const std::optional<QString>& currency) {
    return currency.value_or(QStringLiteral("PLN")).toUpper();
}

// Qt 6.4 drops the group separators of every group but the last where the locale only groups
// numbers of five digits and more (pl_PL: "1234 567"), so the digits are grouped here from the
// locale's own separator and its rule for four-digit numbers.
QString wholeNumber(double rounded, const QLocale& locale) {
    // Non-finite and very large values go to the locale unchanged, as they do not fit the qint64
    // conversion below.
    if (!std::isfinite(rounded) || std::abs(rounded) >= 1e18)
        return locale.toString(rounded, 'f', 0);
    const auto digits = QString::number(qint64(std::abs(rounded)));
    // A result longer than four characters means the locale put a separator into 1000.
    const bool groupsFourDigits = locale.toString(1000).size() > 4;
    QString grouped;
    if (digits.size() > 4 || groupsFourDigits) {
        for (qsizetype i = 0; i < digits.size(); ++i) {
            // A separator goes before each digit that has a multiple of three digits from it to
            // the end: "1234567" becomes 1, 234 and 567 joined by the locale's separator.
            if (i > 0 && (digits.size() - i) % 3 == 0)
                grouped += locale.groupSeparator();
            grouped += digits[i];
        }
    } else {
        grouped = digits;
    }
    return rounded < 0 ? locale.negativeSign() + grouped : grouped;
}

struct CurrencySum {
    QString code;
    std::optional<QString> currency; // as first stored
    double sum = 0;
    bool counted = false;
};

} // namespace

QString format(std::optional<double> amount, const std::optional<QString>& currency) {
    if (!amount)
        return QStringLiteral("—");
    // Whole units, halves to the even neighbour (the default floating-point rounding mode).
    const auto number = wholeNumber(std::nearbyint(*amount), UILang::locale());
    const auto suffix = code(currency) == QLatin1String("PLN") ? QStringLiteral("zł")
                                                               : currency.value_or(QString());
    return number + u' ' + suffix;
}

QString costTotal(const ProjectState& state) {
    const auto costs = state.costs.value_or(QList<ProjectState::Cost>());
    QList<CurrencySum> sums;
    // With no costs the lead is PLN with a sum of 0, shown as "0 zł".
    const auto leading = costs.isEmpty() ? std::nullopt : costs.first().currency;
    sums.append({code(leading), leading});
    for (const auto& cost : costs) {
        if (cost.status == kEstimate || !cost.amount)
            continue;
        const auto key = code(cost.currency);
        auto found = std::find_if(
            sums.begin(), sums.end(), [&](const CurrencySum& s) { return s.code == key; });
        if (found == sums.end()) {
            sums.append({key, cost.currency});
            found = sums.end() - 1;
        }
        found->sum += *cost.amount;
        found->counted = true;
    }

    QStringList parts;
    const auto& lead = sums.first();
    const bool othersCounted
        = std::any_of(sums.begin() + 1, sums.end(), [](const CurrencySum& s) { return s.counted; });
    // The lead is left out only when nothing counted in it, no budget is set and another currency
    // counted: a PLN estimate followed by EUR costs of 300 and 200 gives "500 EUR".
    if (lead.counted || state.budget || !othersCounted) {
        auto text = format(lead.sum, lead.currency);
        if (state.budget)
            text += QStringLiteral(" z ") + format(state.budget, lead.currency);
        parts.append(text);
    }
    for (auto it = sums.begin() + 1; it != sums.end(); ++it)
        parts.append(format(it->sum, it->currency));
    return parts.join(QStringLiteral(" + "));
}

} // namespace Money
