/*
 * Serves configured paths over TLS on a free loopback port, so download code can meet whole,
 * unsized, cut and stalled transfers. The constructor adds the fixture certificate as a trusted CA
 * to the process's default TLS configuration, and the destructor puts back the configuration saved
 * beforehand. Each accepted socket collects bytes until the end of the request head, then serve
 * counts the hit, picks the route (or a 404) and writes the headers and the body as that route's
 * delivery says.
 */
#include "https_file_server.h"

#include <memory>

#include <QFile>
#include <QMetaObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>

#include "support/test_home.h"

namespace {

// A missing or unreadable fixture yields an empty array.
QByteArray fixture(const QString& name) {
    QFile file(TestHome::fixture(QStringLiteral("tls/") + name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Only 200, 302 and 404 get their usual reason phrase; any other status gets the word "Status".
QByteArray statusLine(int status) {
    const char* reason = status == 200 ? "OK"
        : status == 302                ? "Found"
        : status == 404                ? "Not Found"
                                       : "Status";
    // For 404 this gives "HTTP/1.1 404 Not Found\r\n".
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason + "\r\n";
}

} // namespace

HttpsFileServer::HttpsFileServer()
    : m_previousDefault(QSslConfiguration::defaultConfiguration()) {
    const QSslCertificate certificate(fixture(QStringLiteral("localhost.crt")));
    // The configuration is copied before the CA is added, so the saved default stays unchanged for
    // the destructor to restore.
    auto trusting = m_previousDefault;
    trusting.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);

    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(certificate);
    configuration.setPrivateKey(QSslKey(fixture(QStringLiteral("localhost.key")), QSsl::Rsa));
    // The server does not ask clients for a certificate.
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server.setSslConfiguration(configuration);
    // Port 0 lets the system choose a free port, which url() then reads back.
    m_server.listen(QHostAddress::LocalHost, 0);

    connect(&m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
        // Drains every queued connection, since one signal may stand for several.
        while (auto* socket = qobject_cast<QSslSocket*>(m_server.nextPendingConnection())) {
            connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
            // The buffer is shared so that each readyRead call for this socket appends to the same
            // bytes.
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QSslSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // The request body is never read; the blank line ending the head is enough.
                // Exchanging empties the buffer for any later request on the socket.
                if (buffer->contains("\r\n\r\n"))
                    serve(socket, std::exchange(*buffer, {}));
            });
        }
    });
}

HttpsFileServer::~HttpsFileServer() {
    QSslConfiguration::setDefaultConfiguration(m_previousDefault);
}

QUrl HttpsFileServer::url(const QString& path) const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
}

void HttpsFileServer::route(const QString& path, Route route) {
    m_routes.insert(path, std::move(route));
}

void HttpsFileServer::serve(QSslSocket* socket, const QByteArray& request) {
    // From "GET /file HTTP/1.1" the second space-separated field is "/file". A line with no space
    // gives an empty path.
    const auto path = QString::fromUtf8(request.split(' ').value(1));
    ++m_hits[path];
    // An unrouted path gets status 404 with the body "not found", sent whole.
    const auto route = m_routes.value(path, Route{404, "not found", Delivery::whole, QByteArray()});

    auto head = statusLine(route.status);
    if (!route.location.isEmpty())
        head += "Location: " + route.location + "\r\n";
    // Without Content-Length the client can only find the body's end when the connection closes.
    if (route.delivery != Delivery::unknownLength)
        head += "Content-Length: " + QByteArray::number(route.body.size()) + "\r\n";
    head += "Content-Type: application/octet-stream\r\nConnection: close\r\n\r\n";
    socket->write(head);

    switch (route.delivery) {
    case Delivery::whole:
    case Delivery::unknownLength:
        socket->write(route.body);
        socket->disconnectFromHost();
        break;
    case Delivery::dropHalfway:
        // A 10-byte body sends 5 bytes while announcing 10.
        socket->write(route.body.left(route.body.size() / 2));
        // Cut once the half is on its way, never while the event loop would have to wait.
        connect(socket, &QSslSocket::encryptedBytesWritten, socket, [socket] {
            // The abort is queued only once both the plain and the encrypted buffers are empty, so
            // the half really leaves before the cut.
            if (socket->bytesToWrite() == 0 && socket->encryptedBytesToWrite() == 0)
                QMetaObject::invokeMethod(socket, &QSslSocket::abort, Qt::QueuedConnection);
        });
        break;
    case Delivery::stallHalfway:
        // The socket is left open and silent, so the client has to give up by itself.
        socket->write(route.body.left(route.body.size() / 2));
        break;
    }
}
