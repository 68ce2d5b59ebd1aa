/*
 * Talks to the Figma REST API and turns its replies into plain Qt structs. Every API call goes
 * through get(), which joins an escaped path onto the configurable root, sends it through fetch()
 * with the token and maps the outcome onto a FigmaResult: no reply becomes a transport error, any
 * status but 200 an http error, and anything else the reply's JSON object. The readers stringAt,
 * objectsAt and idOf never throw on odd JSON; a missing or mistyped value falls back to a default.
 * Rendered PNGs take a separate path: isAllowedRenderUrl vets the address, then fetch() runs
 * without the token.
 */
#include "integrations/figma_api.h"

#include <cmath>

#include <QNetworkRequest>
#include <QSettings>

#include <nlohmann/json.hpp>

#include "integrations/api_http.h"
#include "library/localization.h"
#include "processing/server_api.h"

namespace {

using nlohmann::json;

// Used when the apiRootKey setting is absent or ApiHttp::root refuses what it holds.
const QString kDefaultRoot = QStringLiteral("https://api.figma.com");
const QString kDefaultWebRoot = QStringLiteral("https://www.figma.com");

// A key or id as one path segment: "/", "?", "#" and blanks cannot change the request.
QString segment(const QString& value) {
    // With no exclusions, everything but letters, digits and "-._~" is escaped, so "a/b c" becomes
    // "a%2Fb%20c". The result is pure ASCII, so the Latin-1 conversion is exact. Dots are not
    // escaped, which is why designPage rejects "." and ".." itself.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The body as a JSON object; anything else reads as an empty one. Big integers stay exact.
json objectOf(const QByteArray& body) {
    // No callback and no exceptions: malformed or empty input parses to a discarded value. It is
    // not an object, so it becomes the empty object.
    auto parsed = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    return parsed.is_object() ? parsed : json::object();
}

// Absent when the value is not an object, the key is missing or its value is not a string;
// {"name": 5} gives nullopt, so the caller's fallback applies.
std::optional<QString> stringAt(const json& object, const char* key) {
    if (!object.is_object())
        return std::nullopt;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get_ref<const std::string&>());
}

// The objects of an array member, skipping other values; empty when it is not an array.
QList<const json*> objectsAt(const json& object, const char* key) {
    // The pointers refer into `object` and stay valid only while it lives. Each caller keeps the
    // reply alive for its whole loop.
    QList<const json*> objects;
    if (!object.is_object())
        return objects;
    const auto it = object.find(key);
    if (it == object.end() || !it->is_array())
        return objects;
    for (const auto& element : *it)
        if (element.is_object())
            objects.append(&element);
    return objects;
}

// A project id: its text, or the exact decimal text of a whole number.
std::optional<QString> idOf(const json& object) {
    // find() on a JSON value that is not an object returns end(), so a non-object gives nullopt
    // here as well.
    const auto it = object.find("id");
    if (it == object.end())
        return std::nullopt;
    if (it->is_string())
        return QString::fromStdString(it->get_ref<const std::string&>());
    // Unsigned is tested before signed because is_number_integer() is also true for unsigned
    // values. That keeps ids above the int64 range exact; negative whole numbers go to int64.
    if (it->is_number_unsigned())
        return QString::number(it->get<std::uint64_t>());
    if (it->is_number_integer())
        return QString::number(it->get<std::int64_t>());
    if (it->is_number_float()) {
        const auto value = it->get<double>();
        // Only whole finite doubles are taken: 1000.0 gives "1000", while 12.5, NaN and infinity
        // give nullopt. Format 'f' with no decimals never writes an exponent.
        if (std::isfinite(value) && value == std::floor(value))
            return QString::number(value, 'f', 0);
    }
    return std::nullopt;
}

// The one GET that every Figma request goes through. With a token the request may follow
// redirects only to the same origin, so the token stays with Figma; rendered images carry no
// token and live on a storage host, so any redirect that stays on https may be followed.
QCoro::Task<ServerApi::Reply> fetch(QUrl url, std::optional<QString> token) {
    // ApiHttp::request sets the 60 s time-out and the same-origin redirect policy that token
    // requests keep.
    auto request = ApiHttp::request(url);
    if (token)
        request.setRawHeader("X-Figma-Token", token->toUtf8());
    else
        request.setAttribute(
            QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    co_return co_await ServerApi::send(request, "GET", std::nullopt);
}

// GET of a path under the API root with the token; the reply's object when the status is 200.
QCoro::Task<FigmaResult<json>> get(QString pathAndQuery, QString token) {
    const auto reply = co_await fetch(ApiHttp::join(FigmaAPI::apiRoot(), pathAndQuery), token);
    // Status 0 means no HTTP answer came at all, so only the transport description is left to
    // report.
    if (reply.status == 0)
        co_return FigmaResult<json>{std::unexpected(FigmaError::transport(reply.transportError))};
    auto object = objectOf(reply.body);
    if (reply.status != 200) {
        // Figma's "err" is preferred, then "message". An error body that is not JSON leaves the
        // message empty, and the description then shows only the status.
        const auto message
            = stringAt(object, "err").value_or(stringAt(object, "message").value_or(QString()));
        co_return FigmaResult<json>{std::unexpected(FigmaError::http(reply.status, message))};
    }
    // A 200 whose body is not a JSON object still succeeds, as an empty object, and every reader's
    // default applies.
    co_return FigmaResult<json>{std::move(object)};
}

bool isPng(const QByteArray& bytes) {
    // The body must begin with the PNG file signature, so an HTML page or other bytes served with
    // 200 are refused.
    return bytes.startsWith(QByteArrayLiteral("\x89PNG\r\n\x1a\n"));
}

} // namespace

QString FigmaError::description() const {
    switch (kind) {
    case Kind::http:
        // For example, status 403 with message "Invalid token" reads "Figma API: 403 Invalid
        // token".
        return QStringLiteral("Figma API: %1 %2").arg(status).arg(message);
    case Kind::noToken:
        return L(QStringLiteral("Figma nie jest połączona (Ustawienia → Połączenia)."));
    case Kind::badLink:
        return L(QStringLiteral("Nie rozpoznaję linku do pliku Figmy."));
    case Kind::transport:
        return message;
    }
    // Reached only for a kind value outside the enumerators.
    return message;
}

namespace FigmaAPI {

QUrl settingsPage() {
    // Fixed: it does not follow the webRootKey setting.
    return QUrl(QStringLiteral("https://www.figma.com/settings"));
}

std::optional<QUrl> designPage(const QString& fileKey) {
    const QString key = fileKey.trimmed();
    // A lone "." or ".." passes segment() unescaped and, once the URL is resolved, would name
    // "/design/" or the site root instead of a file.
    if (key.isEmpty() || key == QStringLiteral(".") || key == QStringLiteral(".."))
        return std::nullopt;
    QUrl root(QSettings().value(webRootKey).toString());
    // Unlike apiRoot, no loopback http exception: any stored value without https and a host falls
    // back to the public site.
    if (root.scheme() != QStringLiteral("https") || root.host().isEmpty())
        root = QUrl(kDefaultWebRoot);
    const QUrl page = ApiHttp::join(root, QStringLiteral("/design/") + segment(key));
    if (!page.isValid() || page.scheme() != QStringLiteral("https"))
        return std::nullopt;
    return page;
}

QUrl apiRoot() {
    return ApiHttp::root(apiRootKey, kDefaultRoot);
}

std::optional<LinkTarget> target(const QString& link) {
    // A file link is tried first, so it wins over any "project" or "team" words elsewhere in the
    // link.
    if (const auto key = FigmaLink::fileKey(link))
        return LinkTarget{LinkTarget::Kind::file, *key};
    QStringList components;
    // The query is cut from each component: ".../files/project/123/Name?fuid=1" gives components
    // ending "project", "123", "Name".
    for (const auto& component : link.split(u'/'))
        components.append(component.section(u'?', 0, 0));
    const auto following = [&components](const QString& word) -> std::optional<QString> {
        // Only the first occurrence of the word counts. A trailing "team/" leaves an empty next
        // component, which is rejected.
        const auto at = components.indexOf(word);
        if (at < 0 || at + 1 >= components.size() || components[at + 1].isEmpty())
            return std::nullopt;
        return components[at + 1];
    };
    // Project is checked before team, so ".../team/9/project/5" gives project "5". The id itself
    // is not checked here; segment() escapes it when it is sent.
    if (const auto project = following(QStringLiteral("project")))
        return LinkTarget{LinkTarget::Kind::project, *project};
    if (const auto team = following(QStringLiteral("team")))
        return LinkTarget{LinkTarget::Kind::team, *team};
    return std::nullopt;
}

QCoro::Task<FigmaResult<QString>> me(QString token) {
    const auto reply = co_await get(QStringLiteral("/v1/me"), token);
    if (!reply.value)
        co_return FigmaResult<QString>{std::unexpected(reply.value.error())};
    const auto& object = *reply.value;
    co_return FigmaResult<QString>{
        stringAt(object, "email")
            .value_or(stringAt(object, "handle").value_or(L(QStringLiteral("konto Figma"))))};
}

QCoro::Task<FigmaResult<QString>> fileName(QString fileKey, QString token) {
    // depth=1 keeps the document tree short; only the file's name is read.
    const auto reply
        = co_await get(QStringLiteral("/v1/files/%1?depth=1").arg(segment(fileKey)), token);
    if (!reply.value)
        co_return FigmaResult<QString>{std::unexpected(reply.value.error())};
    co_return FigmaResult<QString>{
        stringAt(*reply.value, "name").value_or(L(QStringLiteral("Plik z Figmy")))};
}

QCoro::Task<FigmaResult<ProjectFiles>> projectFiles(QString projectId, QString token) {
    const auto reply
        = co_await get(QStringLiteral("/v1/projects/%1/files").arg(segment(projectId)), token);
    if (!reply.value)
        co_return FigmaResult<ProjectFiles>{std::unexpected(reply.value.error())};
    ProjectFiles result{stringAt(*reply.value, "name").value_or(QStringLiteral("Folder")), {}};
    for (const auto* file : objectsAt(*reply.value, "files")) {
        const auto key = stringAt(*file, "key");
        // Entries without a string key are dropped, and a missing name falls back to the key.
        if (!key)
            continue;
        result.files.append(FigmaLink{*key, stringAt(*file, "name").value_or(*key)});
    }
    co_return FigmaResult<ProjectFiles>{std::move(result)};
}

QCoro::Task<FigmaResult<TeamProjects>> teamProjects(QString teamId, QString token) {
    const auto reply
        = co_await get(QStringLiteral("/v1/teams/%1/projects").arg(segment(teamId)), token);
    if (!reply.value)
        co_return FigmaResult<TeamProjects>{std::unexpected(reply.value.error())};
    TeamProjects result{stringAt(*reply.value, "name").value_or(QStringLiteral("Team")), {}};
    for (const auto* project : objectsAt(*reply.value, "projects")) {
        // idOf accepts numeric ids as well as strings; entries with neither are dropped.
        const auto id = idOf(*project);
        if (!id)
            continue;
        result.projects.append(Folder{*id, stringAt(*project, "name").value_or(*id)});
    }
    co_return FigmaResult<TeamProjects>{std::move(result)};
}

QCoro::Task<FigmaResult<FileFrames>> frames(QString fileKey, QString token) {
    // depth=2 reaches the pages and their direct children, which is exactly what the loops below
    // read.
    const auto reply
        = co_await get(QStringLiteral("/v1/files/%1?depth=2").arg(segment(fileKey)), token);
    if (!reply.value)
        co_return FigmaResult<FileFrames>{std::unexpected(reply.value.error())};
    const auto& object = *reply.value;
    FileFrames result{stringAt(object, "name").value_or(QStringLiteral("Figma")), {}};
    const auto document = object.find("document");
    // A file without a document still succeeds: its name with no frames.
    if (document == object.end())
        co_return FigmaResult<FileFrames>{std::move(result)};
    for (const auto* page : objectsAt(*document, "children")) {
        const auto pageName = stringAt(*page, "name").value_or(QString());
        for (const auto* child : objectsAt(*page, "children")) {
            const auto type = stringAt(*child, "type").value_or(QString());
            const auto id = stringAt(*child, "id");
            // Only FRAME and SECTION nodes with a string id are kept; groups, components and other
            // node types are skipped.
            if (!id || (type != u"FRAME" && type != u"SECTION"))
                continue;
            result.frames.append(FigmaFrame{*id, stringAt(*child, "name").value_or(*id), pageName});
        }
    }
    co_return FigmaResult<FileFrames>{std::move(result)};
}

QCoro::Task<FigmaResult<QHash<QString, QString>>> renders(
    QString fileKey, QStringList ids, QString token) {
    QStringList encoded;
    // Each id is escaped on its own and joined with a bare comma, so ":" becomes "%3A" ("1:2"
    // sends "1%3A2") while the separators stay literal.
    for (const auto& id : ids)
        encoded.append(segment(id));
    const auto reply = co_await get(QStringLiteral("/v1/images/%1?ids=%2&format=png&scale=1")
                                        .arg(segment(fileKey), encoded.join(u',')),
        token);
    if (!reply.value)
        co_return FigmaResult<QHash<QString, QString>>{std::unexpected(reply.value.error())};
    QHash<QString, QString> urls;
    const auto images = reply.value->find("images");
    if (images != reply.value->end() && images->is_object()) {
        for (const auto& [id, url] : images->items())
            if (url.is_string())
                urls.insert(QString::fromStdString(id),
                    QString::fromStdString(url.get_ref<const std::string&>()));
    }
    co_return FigmaResult<QHash<QString, QString>>{std::move(urls)};
}

bool isAllowedRenderUrl(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    const auto root = apiRoot();
    // Plain http passes only when both the render URL and the API root are loopback addresses over
    // http; any other scheme, such as file: or data:, fails.
    return url.scheme() == u"http" && ApiHttp::isLoopback(url.host()) && root.scheme() == u"http"
        && ApiHttp::isLoopback(root.host());
}

QCoro::Task<std::optional<QByteArray>> renderImage(QUrl url) {
    if (!isAllowedRenderUrl(url))
        co_return std::nullopt;
    // No token goes with the render request, and the relaxed redirect policy in fetch() applies.
    const auto reply = co_await fetch(url, std::nullopt);
    if (reply.status != 200 || !isPng(reply.body))
        co_return std::nullopt;
    co_return reply.body;
}

} // namespace FigmaAPI
