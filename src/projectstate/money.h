#pragma once

#include <optional>

#include <QString>

#include "projectstate/project_state.h"

// Amounts of money as the project state shows them: whole numbers in the interface's locale
// followed by "zł" or the stored currency code.
namespace Money {

// "12 000 zł", "1,500 EUR"; "—" without an amount. An absent currency is PLN; PLN in any
// letter case shows as "zł", any other code as stored.
QString format(std::optional<double> amount, const std::optional<QString>& currency);

// The total line of the costs: what is quoted, accepted or paid (estimates and costs without
// an amount do not count), summed per currency and never across currencies. The currency of
// the first cost leads and is the one the budget is read in: "12 000 zł z 20 000 zł + 500 EUR".
QString costTotal(const ProjectState& state);

} // namespace Money
