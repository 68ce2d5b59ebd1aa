#pragma once

#include <functional>
#include <utility>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

// A small HTTP/1.1 server on 127.0.0.1 standing in for a remote service in tests. Routes map a
// method and a path to a fixed reply or a handler; every request is recorded. It answers on the
// thread's event loop, so the code under test must wait with an event loop (QCoro, QEventLoop),
// never by blocking the thread.
class LocalHttpServer : public QObject {
public:
    struct Request {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;

        bool hasHeader(const QByteArray& name) const { return headers.contains(name.toLower()); }
        QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
    };

    struct Response {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<std::pair<QByteArray, QByteArray>> headers{}; // more header lines, e.g. Location
        int delayMs = 0; // the reply leaves this long after the request came
    };

    using Handler = std::function<Response(const Request&)>;

    LocalHttpServer();

    // "http://127.0.0.1:<port>", without a path.
    QUrl url() const;

    // Unrouted requests get 404.
    void route(const QByteArray& method, const QString& path, Response response);
    void route(const QByteArray& method, const QString& path, Handler handler);

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requests(const QString& path) const;

    // Turns the event loop until `count` requests have arrived; false after the timeout.
    bool waitForRequests(qsizetype count, int timeoutMs = 20000);

    // A URL on 127.0.0.1 where nothing listens, for transport failures.
    static QUrl deadUrl();

private:
    void onConnection();

    QTcpServer m_server;
    QHash<QByteArray, Handler> m_routes;
    QList<Request> m_requests;
};
