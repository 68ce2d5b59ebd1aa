#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QUrl>

// An HTTPS server on 127.0.0.1 serving files for download tests, in the ways a real transfer
// can go. Its certificate (tests/fixtures/tls) is trusted by the process's default TLS
// configuration while the server lives. It answers on the thread's event loop.
class HttpsFileServer : public QObject {
public:
    enum class Delivery {
        whole, // with Content-Length
        unknownLength, // no Content-Length; the end of the connection ends the body
        dropHalfway, // Content-Length of the whole body, the connection cut after half of it
        stallHalfway, // Content-Length of the whole body, then silence after half of it
    };
    struct Route {
        Route(int status = 200, QByteArray body = {}, Delivery delivery = Delivery::whole,
            QByteArray location = {})
            : status(status)
            , body(std::move(body))
            , delivery(delivery)
            , location(std::move(location)) { }

        int status;
        QByteArray body;
        Delivery delivery;
        QByteArray location; // sent as Location for a redirect
    };

    HttpsFileServer();
    ~HttpsFileServer() override;

    // "https://127.0.0.1:<port><path>".
    QUrl url(const QString& path) const;
    // Unrouted paths get 404 with a short body.
    void route(const QString& path, Route route);
    // How many requests asked for the path.
    int hits(const QString& path) const { return m_hits.value(path); }

private:
    void serve(QSslSocket* socket, const QByteArray& request);

    QSslServer m_server;
    QSslConfiguration m_previousDefault;
    QHash<QString, Route> m_routes;
    QHash<QString, int> m_hits;
};
