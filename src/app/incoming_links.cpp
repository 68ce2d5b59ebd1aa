/*
 * Picks the "vessamoor:" links out of a start's arguments and routes each one: sign-in callbacks
 * go to the account, other links to the state's pages, and a start without links brings the window
 * forward.
 */
#include "app/incoming_links.h"

#include "appstate/app_state.h"
#include "processing/account.h"

namespace IncomingLinks {

QList<QUrl> find(const QStringList& arguments) {
    QList<QUrl> links;
    for (const auto& argument : arguments) {
        // The scheme matches in any case, and a URL that does not parse is dropped.
        if (!argument.startsWith(QStringLiteral("vessamoor:"), Qt::CaseInsensitive))
            continue;
        const QUrl link(argument);
        if (link.isValid())
            links.append(link);
    }
    return links;
}

void open(const QUrl& link, AppState& state) {
    if (link.host() != u"auth")
        state.open(link);
    else if (Account::shared().handleCallback(link))
        state.activate();
}

void handle(const QStringList& arguments, AppState& state) {
    const auto links = find(arguments);
    if (links.isEmpty())
        state.activate();
    for (const auto& link : links)
        open(link, state);
}

} // namespace IncomingLinks
