#include "app/incoming_links.h"

#include "processing/account.h"

namespace IncomingLinks {

QList<QUrl> find(const QStringList& arguments) {
    QList<QUrl> links;
    for (const auto& argument : arguments) {
        if (!argument.startsWith(QStringLiteral("vessamoor:"), Qt::CaseInsensitive))
            continue;
        const QUrl link(argument);
        if (link.isValid())
            links.append(link);
    }
    return links;
}

bool open(const QUrl& link) {
    if (link.host() == u"auth")
        return Account::shared().handleCallback(link);
    return false;
}

} // namespace IncomingLinks
