#include "appstate/app_state.h"

#include <QUrl>

namespace {

// The favourite key of a page: "p:", "g:" or "i:" and the id; nothing for the other pages.
std::optional<QString> favoriteKey(const Nav& page) {
    switch (page.kind) {
    case Nav::Kind::project:
        return QStringLiteral("p:") + page.id;
    case Nav::Kind::group:
        return QStringLiteral("g:") + page.id;
    case Nav::Kind::item:
        return QStringLiteral("i:") + page.id;
    case Nav::Kind::home:
    case Nav::Kind::inbox:
    case Nav::Kind::trash:
        return std::nullopt;
    }
    return std::nullopt;
}

// An id as a link's path holds it: all but letters, digits and "-._~" percent-encoded, so that
// "#", "?", "%", "/" and spaces stay part of the id wherever the link is pasted.
QString linkPath(const QString& id) {
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The ids a link may name its page by, in the order they are tried: its first path component,
// decoded; then, as links of earlier versions held the id as it was, all that follows the host,
// where a "?" or "#" of the id began the query or the fragment and a "/" a further component.
QStringList idsOf(const QUrl& url) {
    const auto first = url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts).value(0);
    QStringList ids{QUrl::fromPercentEncoding(first.toLatin1())};
    const auto whole = url.adjusted(QUrl::RemoveScheme | QUrl::RemoveAuthority)
                           .toString(QUrl::FullyEncoded)
                           .mid(1);
    if (const auto legacy = QUrl::fromPercentEncoding(whole.toLatin1()); legacy != ids.first())
        ids.append(legacy);
    return ids;
}

} // namespace

bool AppState::isFavorite(const Nav& page) const {
    const auto key = favoriteKey(page);
    return key && config.favorites.value_or(QStringList{}).contains(*key);
}

void AppState::toggleFavorite(const Nav& page) {
    const auto key = favoriteKey(page);
    if (!key)
        return;
    updateConfig([&key](AppConfig& changed) {
        auto favorites = changed.favorites.value_or(QStringList{});
        if (!favorites.removeOne(*key))
            favorites.append(*key);
        changed.favorites = favorites;
    });
}

QList<FavoriteEntry> AppState::favoriteNavs() const {
    QList<FavoriteEntry> entries;
    for (const auto& key : config.favorites.value_or(QStringList{})) {
        const auto page = navFromKey(key);
        if (!page)
            continue;
        switch (page->kind) {
        case Nav::Kind::project:
            if (const auto found = project(page->id))
                entries.append({*page, found->name, QStringLiteral("folder")});
            break;
        case Nav::Kind::group:
            if (const auto found = group(page->id))
                entries.append({*page, found->group.name, QStringLiteral("folder")});
            break;
        case Nav::Kind::item:
            if (const auto found = item(page->id))
                entries.append({*page, found->distinctTitle(), SessionItem::icon(found->meta.kind),
                    found->distinctPart()});
            break;
        case Nav::Kind::home:
        case Nav::Kind::inbox:
        case Nav::Kind::trash:
            break;
        }
    }
    return entries;
}

std::optional<Nav> AppState::navFromKey(const QString& key) {
    const auto colon = key.indexOf(u':');
    if (colon <= 0 || colon == key.size() - 1)
        return std::nullopt;
    const auto prefix = QStringView(key).left(colon);
    const auto id = key.mid(colon + 1);
    if (prefix == u"p")
        return Nav::project(id);
    if (prefix == u"g")
        return Nav::group(id);
    if (prefix == u"i")
        return Nav::item(id);
    return std::nullopt;
}

std::optional<QString> AppState::link(const Nav& page) {
    switch (page.kind) {
    case Nav::Kind::project:
        return QStringLiteral("vessamoor://temat/") + linkPath(page.id);
    case Nav::Kind::group:
        return QStringLiteral("vessamoor://grupa/") + linkPath(page.id);
    case Nav::Kind::item:
        return QStringLiteral("vessamoor://notatka/") + linkPath(page.id);
    case Nav::Kind::home:
    case Nav::Kind::inbox:
    case Nav::Kind::trash:
        return std::nullopt;
    }
    return std::nullopt;
}

void AppState::open(const QUrl& url) {
    if (url.scheme() != u"vessamoor" || url.host().isEmpty())
        return;
    const auto host = url.host();
    for (const auto& id : idsOf(url)) {
        std::optional<Nav> page;
        if (host == u"temat" && project(id))
            page = Nav::project(id);
        else if (host == u"grupa" && group(id))
            page = Nav::group(id);
        else if (host == u"notatka" && item(id))
            page = Nav::item(id);
        if (page) {
            setNav(*page);
            break;
        }
    }
    activate();
}

void AppState::activate() {
    emit activationRequested();
}
