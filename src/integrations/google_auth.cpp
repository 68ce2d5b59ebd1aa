#include "integrations/google_auth.h"

#include <utility>

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QJsonObject>
#include <QList>
#include <QUrlQuery>

#include <QCoro/QCoroSignal>

#include "integrations/api_http.h"
#include "integrations/loopback_listener.h"
#include "library/localization.h"
#include "platform/secure_random.h"

namespace {

const QString defaultAuthRoot = QStringLiteral("https://accounts.google.com");
const QString defaultTokenRoot = QStringLiteral("https://oauth2.googleapis.com");

using Form = QList<std::pair<QString, QString>>;

QString base64Url(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Returns nullopt for an absent or non-string value, so callers can tell a missing field from an
// empty one.
std::optional<QString> stringAt(const QJsonObject& object, const QString& key) {
    const auto value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// Posts the form to the token endpoint. Google's status is not looked at: its JSON says what
// happened. A body that is not a JSON object reads as an empty one.
QCoro::Task<GmailResult<QJsonObject>> tokenRequest(Form fields) {
    auto request = ApiHttp::request(ApiHttp::join(
        ApiHttp::root(GoogleAuth::tokenRootKey, defaultTokenRoot), QStringLiteral("/token")));
    request.setHeader(
        QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    // Keys are sent as raw UTF-8 and only values are percent-encoded; every key passed here is a
    // fixed ASCII name.
    QByteArrayList pairs;
    for (const auto& [key, value] : fields)
        pairs.append(key.toUtf8() + '=' + QUrl::toPercentEncoding(value));
    const auto reply = co_await ApiHttp::send(request, "POST", pairs.join('&'));
    if (reply.status == 0)
        co_return {std::unexpected(GmailError::transport(reply.transportError))};
    co_return {reply.object};
}

} // namespace

namespace GoogleAuth {

QString challenge(const QString& verifier) {
    // The S256 challenge is SHA-256 of the verifier in base64url without padding, so the 32 digest
    // bytes give 43 characters.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

Pkce makePkce() {
    // 48 random URL-safe characters, inside the 43 to 128 length that PKCE allows for a verifier.
    auto verifier = SecureRandom::urlSafeText(48);
    auto codeChallenge = challenge(verifier);
    return {std::move(verifier), std::move(codeChallenge)};
}

QUrl authorizationUrl(const QString& clientId, const QString& redirectUri,
    const QString& codeChallenge, const QString& state) {
    auto url = ApiHttp::join(
        ApiHttp::root(authRootKey, defaultAuthRoot), QStringLiteral("/o/oauth2/v2/auth"));
    QUrlQuery query;
    // access_type offline together with prompt consent asks Google for a refresh token on each
    // sign-in, which signIn() requires.
    query.setQueryItems({
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("scope"), readOnlyScope},
        {QStringLiteral("code_challenge"), codeChallenge},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
        {QStringLiteral("access_type"), QStringLiteral("offline")},
        {QStringLiteral("prompt"), QStringLiteral("consent")},
        {QStringLiteral("state"), state},
    });
    url.setQuery(query);
    return url;
}

bool openInBrowser(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

QCoro::Task<GmailResult<Tokens>> signIn(QString clientId, QString clientSecret, BrowserOpener open,
    std::chrono::milliseconds waitTime) {
    const auto pkce = makePkce();
    // The listener carries a random state value that goes into the consent URL, and it gives up
    // after waitTime.
    LoopbackListener listener(SecureRandom::urlSafeText(32), waitTime);
    // Listening starts before the browser opens, because the redirect URI needs the listener's
    // port.
    if (!listener.listen())
        co_return {std::unexpected(GmailError::transport(listener.errorString()))};
    const auto redirectUri = QStringLiteral("http://127.0.0.1:%1").arg(listener.port());
    if (!open(authorizationUrl(clientId, redirectUri, pkce.challenge, listener.state())))
        co_return {std::unexpected(
            GmailError::auth(L(QStringLiteral("Nie udało się otworzyć przeglądarki."))))};
    // The outcome may already be set by now. Awaiting finished only when it is not avoids waiting
    // for a signal that has already fired.
    if (!listener.outcome())
        co_await qCoro(&listener, &LoopbackListener::finished);
    const auto code = *listener.outcome();
    // The outcome holds either the authorization code or the error the listener recorded.
    if (!code)
        co_return {std::unexpected(code.error())};

    // Built before the await: GCC 12 cannot keep a braced list alive across a co_await.
    Form exchange{
        {QStringLiteral("code"), *code},
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("client_secret"), clientSecret},
        {QStringLiteral("redirect_uri"), redirectUri},
        {QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
        {QStringLiteral("code_verifier"), pkce.verifier},
    };
    const auto reply = co_await tokenRequest(std::move(exchange));
    if (!reply.value)
        co_return {std::unexpected(reply.value.error())};
    const auto access = stringAt(*reply.value, QStringLiteral("access_token"));
    const auto refreshToken = stringAt(*reply.value, QStringLiteral("refresh_token"));
    // Both tokens are required, because without a refresh token the connection could not renew
    // later. The error uses Google's error_description, or else a fixed word.
    if (!access || !refreshToken)
        co_return {std::unexpected(
            GmailError::auth(stringAt(*reply.value, QStringLiteral("error_description"))
                                 .value_or(QStringLiteral("brak tokenu"))))};
    // Tokens takes the refresh token first, then the access token.
    co_return {Tokens{*refreshToken, *access}};
}

QCoro::Task<GmailResult<Refreshed>> refresh(
    QString clientId, QString clientSecret, QString refreshToken) {
    Form grant{
        {QStringLiteral("client_id"), clientId},
        {QStringLiteral("client_secret"), clientSecret},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
    };
    const auto reply = co_await tokenRequest(std::move(grant));
    if (!reply.value)
        co_return {std::unexpected(reply.value.error())};
    const auto& object = *reply.value;
    const auto access = stringAt(object, QStringLiteral("access_token"));
    if (!access) {
        // The message prefers error_description, then error, then a localized fixed text.
        const auto message = stringAt(object, QStringLiteral("error_description"))
                                 .or_else([&] { return stringAt(object, QStringLiteral("error")); })
                                 .value_or(L(QStringLiteral("odświeżenie tokenu nieudane")));
        co_return {std::unexpected(GmailError::auth(message))};
    }
    const auto lifetime = object.value(QStringLiteral("expires_in"));
    // A missing or non-numeric expires_in counts as 3600 seconds.
    co_return {Refreshed{*access, lifetime.isDouble() ? lifetime.toDouble() : 3600.0}};
}

} // namespace GoogleAuth
