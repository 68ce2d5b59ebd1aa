/*
 * Provides small HTTP helpers. They pick an API root from settings, join paths onto it, build
 * requests with a transfer timeout and same-origin redirects, and send them through ServerApi. A
 * reply body is kept as a JSON object when it is one. root accepts a stored URL only if it has a
 * host and uses https, or uses http to a loopback host; otherwise it falls back to the given
 * default.
 */
#include "integrations/api_http.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSettings>

#include "processing/server_api.h"

namespace ApiHttp {

bool isLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QUrl root(const QString& settingsKey, const QString& fallback) {
    const QUrl stored(QSettings().value(settingsKey).toString(), QUrl::StrictMode);
    if (stored.isValid() && !stored.host().isEmpty()) {
        const auto scheme = stored.scheme().toLower();
        if (scheme == u"https" || (scheme == u"http" && isLoopback(stored.host())))
            return stored;
    }
    return QUrl(fallback);
}

QUrl join(const QUrl& root, const QString& path) {
    auto text = root.toString(QUrl::FullyEncoded | QUrl::StripTrailingSlash);
    if (!path.startsWith(u'/'))
        text += u'/';
    return QUrl::fromEncoded((text + path).toUtf8());
}

QNetworkRequest request(const QUrl& url) {
    QNetworkRequest request(url);
    // The timeout is converted to whole milliseconds, because setTransferTimeout takes an int.
    request.setTransferTimeout(
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(timeout).count()));
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return request;
}

QCoro::Task<Reply> send(
    QNetworkRequest request, QByteArray method, std::optional<QByteArray> body) {
    const auto sent = co_await ServerApi::send(std::move(request), std::move(method), body);
    Reply reply;
    reply.status = sent.status;
    reply.transportError = sent.transportError;
    const auto document = QJsonDocument::fromJson(sent.body);
    // Bodies that are arrays, invalid or empty leave reply.object at its default value.
    if (document.isObject())
        reply.object = document.object();
    co_return reply;
}

} // namespace ApiHttp
