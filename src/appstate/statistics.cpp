/*
 * Builds the one-line summary shown for a page: for an existing item, when it was created and when
 * its session.json last changed; otherwise the number of items in the page's scope, their total
 * recorded time and the start of the newest one.
 */
#include "appstate/app_state.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

#include "library/localization.h"
#include "library/short_date_formatter.h"

namespace {

// " · nagrania {}{} min": the hours part ("1 h ", empty below an hour) and the minutes.
QString recordedTime(double seconds) {
    // A hand-edited session.json may hold any number: keep the conversion defined.
    const auto whole = static_cast<long long>(std::min(seconds, 1e15));
    // For example, 5400 seconds gives "1 h " and 30 minutes; 59 seconds gives no hours part and 0
    // minutes.
    const auto hours
        = whole < 3600 ? QString() : QString::number(whole / 3600) + QStringLiteral(" h ");
    return L(QStringLiteral(" · nagrania {}{} min"), {hours, QString::number(whole % 3600 / 60)});
}

} // namespace

QString AppState::stats(const Nav& page) const {
    const ShortDateFormatter dates(UILang::isPolish());
    if (page.kind == Nav::Kind::item) {
        if (const auto found = item(page.id)) {
            auto text = L(QStringLiteral("Utworzono {}"), {dates.format(found->meta.startedAt)});
            const QFileInfo meta(found->dir + QStringLiteral("/session.json"));
            if (const auto changed = meta.lastModified(); changed.isValid())
                text += L(QStringLiteral(" · zmiana {}"), {dates.format(changed)});
            return text;
        }
    }
    // An item page whose item is gone falls through to here.
    const auto scoped = scopeItems(page);
    auto text = L(QStringLiteral("{} materiałów"), scoped.size(), {QString::number(scoped.size())});
    double recorded = 0;
    for (const auto& entry : scoped) {
        // Missing, NaN or infinite durations add nothing, and negative ones count as zero.
        if (const auto duration = entry.meta.duration.value_or(0); std::isfinite(duration))
            recorded += std::max(duration, 0.0);
    }
    if (recorded > 0)
        text += recordedTime(recorded);
    // An empty scope has no newest item to dereference.
    if (!scoped.isEmpty()) {
        const auto latest = std::max_element(scoped.cbegin(), scoped.cend(),
            [](const auto& a, const auto& b) { return a.meta.startedAt < b.meta.startedAt; });
        text += L(QStringLiteral(" · ostatnio {}"), {dates.format(latest->meta.startedAt)});
    }
    return text;
}
