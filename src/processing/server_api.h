#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

class QNetworkAccessManager;

// What every request to the product server shares: the base URL, the token's Keychain item,
// the values that identify this machine, the request frame and one way of sending.
namespace ServerApi {

inline constexpr auto platform = "linux";
// Keychain account of the server's bearer token.
inline const QString tokenAccount = QStringLiteral("account-token");
// Settings key of the base URL; the environment variable "VESSAMOOR_API" overrides it.
inline const QString baseUrlKey = QStringLiteral("serverURL");

inline constexpr std::chrono::seconds accountTimeout{15};
inline constexpr std::chrono::seconds aiTimeout{600};

QUrl baseUrl();
// The base URL with `path` appended as a path component.
QUrl endpoint(const QString& path);

// The stored token; absent when signed out or when the Secret Service cannot be read.
std::optional<QString> storedToken();

// The machine's host name.
QString deviceName();
QString appVersion();

// Bearer only with a token, "Content-Type: application/json" only when a body follows.
QNetworkRequest request(const QUrl& url, std::chrono::seconds timeout,
    const std::optional<QString>& token, bool jsonBody);

QNetworkAccessManager& network();

// Compact JSON as UTF-8; text that is not valid Unicode is replaced, never thrown on.
QByteArray encode(const nlohmann::json& body);

struct Reply {
    int status = 0; // the HTTP status; 0 when no HTTP reply came (transport failure)
    QByteArray body;
    QString transportError; // the transport's description when status is 0

    // The body as UTF-8 text; empty when it is not valid UTF-8.
    QString bodyText() const;
};

// Sends the request on the GUI thread's network manager and awaits the whole reply.
QCoro::Task<Reply> send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);

} // namespace ServerApi
