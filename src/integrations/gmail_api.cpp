/*
 * Talks to the Gmail REST API for the signed-in user through one process-wide access-token cache.
 * Every request goes through get(), which first awaits token() for a bearer and then sends a GET
 * to the configured root plus the users/me path. A missing reply becomes a transport error, and
 * any status other than 200 becomes an http error carrying Google's message. token() serves the
 * cached token while the cache clock is before its expiry, and otherwise renews it from the
 * keyring's client id, secret and refresh token. search() lists ids and then fetches each one's
 * metadata in turn, while raw() decodes the body with decodeRaw().
 */
#include "integrations/gmail_api.h"

#include <optional>

#include <QJsonArray>
#include <QJsonObject>

#include "integrations/api_http.h"
#include "integrations/google_auth.h"
#include "integrations/keychain.h"
#include "library/localization.h"

namespace {

const QString defaultApiRoot = QStringLiteral("https://gmail.googleapis.com");
const QString basePath = QStringLiteral("/gmail/v1/users/me/");
// A token is given up this long before Google says it expires.
constexpr qint64 kExpiryMarginSeconds = 60;

// Shared by token(), seedToken(), forgetToken() and setClock(). access and expires are set
// together on success and cleared together by forgetToken().
struct TokenCache {
    std::optional<QString> access;
    QDateTime expires; // null: long past
    std::function<QDateTime()> clock;

    // An unset clock falls back to the system UTC time, so expiry checks and newly computed
    // expiries read the same source.
    QDateTime now() const { return clock ? clock() : QDateTime::currentDateTimeUtc(); }
};

TokenCache& cache() {
    static TokenCache instance;
    return instance;
}

// An entry stored as an empty string counts as absent. A blanked keyring value then reports not
// configured or not connected instead of sending an empty credential.
std::optional<QString> storedSecret(const QString& account) {
    auto value = Keychain::get(account);
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

QString stringAt(const QJsonObject& object, const QString& key) {
    const auto value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

// A path segment from Gmail's data: it names one message and never adds levels or a query.
QString segment(const QString& id) {
    // No characters are exempt, so a '/' or '?' in an id is percent-encoded and stays inside one
    // segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Gmail's query syntax as typed: "&", "+", "=", "#" and spaces are escaped so they reach
// Gmail as written, while the operators' ":" (and "/", "?", "@") stay readable.
QString escapeQuery(const QString& query) {
    return QString::fromLatin1(QUrl::toPercentEncoding(query, ":/?@"));
}

QCoro::Task<GmailResult<QJsonObject>> get(QString path) {
    const auto bearer = co_await GmailAPI::token();
    if (!bearer.value)
        co_return {std::unexpected(bearer.value.error())};
    auto request = ApiHttp::request(
        ApiHttp::join(ApiHttp::root(GmailAPI::apiRootKey, defaultApiRoot), basePath + path));
    request.setRawHeader("Authorization", "Bearer " + bearer.value->toUtf8());
    const auto reply = co_await ApiHttp::send(request, "GET", std::nullopt);
    // Status 0 stands for no HTTP reply at all, and the transport text from ApiHttp becomes the
    // error.
    if (reply.status == 0)
        co_return {std::unexpected(GmailError::transport(reply.transportError))};
    if (reply.status != 200)
        co_return {std::unexpected(GmailError::http(reply.status,
            stringAt(reply.object.value(QStringLiteral("error")).toObject(),
                QStringLiteral("message"))))};
    co_return {reply.object};
}

// The value of the first header of that name, in any letter case; "" when there is none.
QString header(const QJsonArray& headers, const QString& name) {
    for (const auto& entry : headers) {
        const auto object = entry.toObject();
        const auto key = object.value(QStringLiteral("name"));
        // Only the header's name is lowercased, so callers must pass `name` in lower case, as
        // message() does.
        if (key.isString() && key.toString().toLower() == name)
            return stringAt(object, QStringLiteral("value"));
    }
    return {};
}

GmailMessage message(const QString& id, const QJsonObject& metadata) {
    const auto headers = metadata.value(QStringLiteral("payload"))
                             .toObject()
                             .value(QStringLiteral("headers"))
                             .toArray();
    auto subject = header(headers, QStringLiteral("subject"));
    // A missing or empty Subject gets the localized fallback title, including when payload or
    // headers are absent. From, Date and snippet stay empty instead.
    if (subject.isEmpty())
        subject = L(QStringLiteral("(bez tematu)"));
    return {id, subject, header(headers, QStringLiteral("from")),
        header(headers, QStringLiteral("date")), stringAt(metadata, QStringLiteral("snippet"))};
}

} // namespace

namespace GmailAPI {

QCoro::Task<GmailResult<QString>> token() {
    auto& tokens = cache();
    // A null expires is invalid and so reads as expired, which is how forgetToken() forces a
    // renewal.
    if (tokens.access && tokens.expires.isValid() && tokens.now() < tokens.expires)
        co_return {*tokens.access};
    // The client id and secret are checked before the refresh token, so a keyring missing all
    // three reports notConfigured.
    const auto clientId = storedSecret(clientIdAccount);
    if (!clientId)
        co_return {std::unexpected(GmailError::notConfigured())};
    const auto clientSecret = storedSecret(clientSecretAccount);
    if (!clientSecret)
        co_return {std::unexpected(GmailError::notConfigured())};
    const auto refreshToken = storedSecret(refreshAccount);
    if (!refreshToken)
        co_return {std::unexpected(GmailError::notConnected())};

    const auto renewed = co_await GoogleAuth::refresh(*clientId, *clientSecret, *refreshToken);
    // A failed renewal leaves the cache untouched, so the next call tries again.
    if (!renewed.value)
        co_return {std::unexpected(renewed.value.error())};
    tokens.access = renewed.value->access;
    // The margin comes off Google's lifetime: an expiresIn of 3599 gives an expiry 3539 seconds
    // from now.
    tokens.expires = tokens.now().addMSecs(
        static_cast<qint64>((renewed.value->expiresIn - kExpiryMarginSeconds) * 1000));
    co_return {renewed.value->access};
}

void forgetToken() {
    cache().access.reset();
    cache().expires = QDateTime();
}

void seedToken(const QString& access, std::chrono::seconds validFor) {
    cache().access = access;
    // Unlike token(), no margin is subtracted here: the caller's validFor is used as given.
    cache().expires = cache().now().addSecs(validFor.count());
}

QCoro::Task<GmailResult<QString>> profileEmail() {
    const auto profile = co_await get(QStringLiteral("profile"));
    if (!profile.value)
        co_return {std::unexpected(profile.value.error())};
    const auto address = profile.value->value(QStringLiteral("emailAddress"));
    co_return {address.isString() ? address.toString() : QStringLiteral("Gmail")};
}

QCoro::Task<GmailResult<QList<GmailMessage>>> search(QString query, int max) {
    // max goes into maxResults as given, and the query is escaped by escapeQuery(). An empty query
    // is sent as an empty q.
    const auto list = co_await get(QStringLiteral("messages?maxResults=") + QString::number(max)
        + QStringLiteral("&q=") + escapeQuery(query));
    if (!list.value)
        co_return {std::unexpected(list.value.error())};
    QStringList ids;
    // A reply without a messages array, as when nothing matches, yields no ids and an empty
    // result. Entries without a string id are skipped.
    for (const auto& entry : list.value->value(QStringLiteral("messages")).toArray()) {
        const auto id = entry.toObject().value(QStringLiteral("id"));
        if (id.isString())
            ids.append(id.toString());
    }
    QList<GmailMessage> messages;
    for (const auto& id : ids) {
        // Each fetch is awaited before the next starts. Only the Subject, From and Date headers
        // are requested, which is all message() reads.
        const auto metadata = co_await get(QStringLiteral("messages/") + segment(id)
            + QStringLiteral("?format=metadata&metadataHeaders=Subject&metadataHeaders=From"
                             "&metadataHeaders=Date"));
        if (!metadata.value)
            co_return {std::unexpected(metadata.value.error())};
        messages.append(message(id, *metadata.value));
    }
    co_return {messages};
}

QCoro::Task<GmailResult<QByteArray>> raw(QString id) {
    const auto reply
        = co_await get(QStringLiteral("messages/") + segment(id) + QStringLiteral("?format=raw"));
    if (!reply.value)
        co_return {std::unexpected(reply.value.error())};
    // A reply without a string raw field decodes from an empty text and so gives empty bytes.
    co_return {decodeRaw(stringAt(*reply.value, QStringLiteral("raw")))};
}

QByteArray decodeRaw(const QString& text) {
    auto base64 = text.toLatin1();
    // Maps the base64url alphabet onto standard Base64 so the plain Base64 decoder accepts it.
    base64.replace('-', '+').replace('_', '/');
    // A remainder of 1 cannot be padded into valid Base64.
    if (base64.size() % 4 == 1)
        return {};
    // Pads to a multiple of four: 22 characters get two '=', 23 get one, and a multiple of four is
    // left as is.
    while (base64.size() % 4 != 0)
        base64.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors makes any stray character fail the whole decode, which yields
    // empty bytes.
    return decoded ? *decoded : QByteArray();
}

void setClock(std::function<QDateTime()> now) {
    // Only expiry checks and newly set expiries use this clock; an expiry already stored is not
    // recomputed when the clock changes.
    cache().clock = std::move(now);
}

} // namespace GmailAPI
