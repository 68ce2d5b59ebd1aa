/*
 * Wraps the calls to the Vessamoor server: its base address, endpoint addresses, the stored
 * sign-in token, request setup and a coroutine that sends a request and gives back a Reply.
 * endpoint builds on baseUrl, request adds the transfer timeout, the bearer token and the JSON
 * content type, and send puts the request through one shared QNetworkAccessManager. A Reply
 * carries either an HTTP status and body or, when no HTTP answer came, only a transport error.
 */
#include "processing/server_api.h"

#include <memory>

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QStringDecoder>
#include <QSysInfo>

#include <QCoro/QCoroNetworkReply>

#include "integrations/keychain.h"

namespace {

const QString defaultBaseUrl = QStringLiteral("https://api.vessamoor.app");

} // namespace

namespace ServerApi {

// The VESSAMOOR_API environment variable wins over the setting, and the setting over the built-in
// address.
QUrl baseUrl() {
    const auto fromEnvironment = qEnvironmentVariable("VESSAMOOR_API");
    if (!fromEnvironment.isEmpty())
        return QUrl(fromEnvironment);
    return QUrl(QSettings().value(baseUrlKey, defaultBaseUrl).toString());
}

QUrl endpoint(const QString& path) {
    auto url = baseUrl();
    auto base = url.path();
    if (!base.endsWith(u'/'))
        base += u'/';
    url.setPath(base + path);
    return url;
}

// An empty stored token counts as none, so no empty Authorization header is sent.
std::optional<QString> storedToken() {
    auto token = Keychain::get(tokenAccount);
    if (token && token->isEmpty())
        return std::nullopt;
    return token;
}

QString deviceName() {
    const auto host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("Linux") : host;
}

QString appVersion() {
    return QStringLiteral(VESSAMOOR_VERSION);
}

// The timeout becomes Qt's transfer timeout in milliseconds, which aborts a request when no data
// moves for that long, not after a total time.
QNetworkRequest request(const QUrl& url, std::chrono::seconds timeout,
    const std::optional<QString>& token, bool jsonBody) {
    QNetworkRequest request(url);
    request.setTransferTimeout(
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()));
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (jsonBody)
        request.setHeader(
            QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    return request;
}

// Made on first use; should the application delete it, the QPointer clears and the next call makes
// a new one.
QNetworkAccessManager& network() {
    // Owned by the application object, so it goes before Qt's own teardown.
    static QPointer<QNetworkAccessManager> manager;
    if (!manager)
        manager = new QNetworkAccessManager(QCoreApplication::instance());
    return *manager;
}

// Invalid UTF-8 in a string is replaced with U+FFFD instead of making dump throw.
QByteArray encode(const nlohmann::json& body) {
    return QByteArray::fromStdString(
        body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// A body with any invalid UTF-8 gives an empty string rather than partly decoded text.
QString Reply::bodyText() const {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body);
    return decoder.hasError() ? QString() : text;
}

QCoro::Task<Reply> send(
    QNetworkRequest request, QByteArray method, std::optional<QByteArray> body) {
    // The deleter calls deleteLater, so the reply is released on every exit from the coroutine.
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(body
            ? network().sendCustomRequest(request, method, *body)
            : network().sendCustomRequest(request, method),
        [](QNetworkReply* r) { r->deleteLater(); });
    co_await reply.get();
    Reply result;
    const auto status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // There is no status attribute when no HTTP answer arrived, such as a refused connection or a
    // timeout; then only the error string is kept.
    if (status.isValid()) {
        result.status = status.toInt();
        result.body = reply->readAll();
    } else {
        result.transportError = reply->errorString();
    }
    co_return result;
}

} // namespace ServerApi
