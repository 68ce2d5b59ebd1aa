#pragma once

#include <chrono>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

// What the requests to the web APIs (Google sign-in, Gmail, Figma) share: their root addresses
// (settings, so tests can put stand-ins there), the request frame and the reading of a JSON reply.
namespace ApiHttp {

inline constexpr std::chrono::seconds timeout{60};

// The root URL stored under `settingsKey`, else `fallback`. Only https is taken, and http on
// the loopback address (stand-in servers); any other stored value gives the fallback, so no
// token ever travels in the clear.
QUrl root(const QString& settingsKey, const QString& fallback);

// "localhost" or a loopback address: a stand-in on this machine.
bool isLoopback(const QString& host);

// `root` followed by `path` as written: the caller has escaped what needs it.
QUrl join(const QUrl& root, const QString& path);

// 60 s without progress ends it; redirects are followed only to the same origin.
QNetworkRequest request(const QUrl& url);

struct Reply {
    int status = 0; // 0 when no HTTP reply came
    QJsonObject object; // the body's top-level object; empty when it is not JSON or not one
    QString transportError; // the system's description when status is 0
};

// Sends on the application's one network manager and awaits the whole reply.
QCoro::Task<Reply> send(QNetworkRequest request, QByteArray method, std::optional<QByteArray> body);

} // namespace ApiHttp
