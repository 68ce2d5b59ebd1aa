/*
 * Serves HTTP/1.1 on the loopback for tests. Each accepted socket gathers bytes until parseRequest
 * finds a whole request, which is recorded, looked up by method and path, answered once and
 * followed by closing the connection. Routes live in a hash keyed by method and path, and fixed
 * replies are wrapped as handlers. Everything runs on the owning thread's event loop, so
 * waitForRequests turns short nested loops to let sockets and timers make progress.
 */
#include "support/local_http_server.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>

namespace {

QByteArray routeKey(const QByteArray& method, const QString& path) {
    // The key leaves the query out, e.g. GET on "/v1/items" gives "GET /v1/items" whatever the
    // query string was.
    return method + ' ' + path.toUtf8();
}

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Codes not listed get the generic phrase "Status"; the status line still carries the
        // number itself.
        return "Status";
    }
}

// Parses one complete request from the buffer; false while more bytes are needed.
bool parseRequest(const QByteArray& buffer, LocalHttpServer::Request& out) {
    const auto headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return false;
    // Lines are split on '\n' alone; trimmed() then removes each line's trailing '\r'.
    const auto lines = buffer.left(headerEnd).split('\n');
    const auto requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() < 2)
        return false;
    out.method = requestLine[0];
    // Parsed as a URL so the path comes without the query, e.g. "/search?q=a%20b" gives path
    // "/search" and the query item q.
    const QUrl target(QString::fromUtf8(requestLine[1]));
    out.path = target.path();
    out.query = QUrlQuery(target.query(QUrl::FullyEncoded));
    out.headers.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const auto colon = lines[i].indexOf(':');
        if (colon > 0)
            out.headers.insert(
                lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // With no Content-Length the body is empty. With headerEnd 40 the body starts at 44; a length
    // of 10 and a 50-byte buffer leave 6 < 10, so it returns false and waits for more bytes.
    const auto length = out.headers.value("content-length", "0").toLongLong();
    const auto bodyStart = headerEnd + 4;
    if (buffer.size() - bodyStart < length)
        return false;
    out.body = buffer.mid(bodyStart, length);
    return true;
}

} // namespace

LocalHttpServer::LocalHttpServer() {
    // Port 0 lets the system choose a free port, which url() reads back.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::onConnection);
}

QUrl LocalHttpServer::url() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, Response response) {
    route(method, path, [response](const Request&) { return response; });
}

void LocalHttpServer::route(const QByteArray& method, const QString& path, Handler handler) {
    m_routes.insert(routeKey(method, path), std::move(handler));
}

QList<LocalHttpServer::Request> LocalHttpServer::requests(const QString& path) const {
    QList<Request> matching;
    for (const auto& request : m_requests)
        if (request.path == path)
            matching.append(request);
    return matching;
}

bool LocalHttpServer::waitForRequests(qsizetype count, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Each pass turns the loop for 10 ms, so socket signals are delivered and the deadline is
    // checked between passes.
    while (m_requests.size() < count && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return m_requests.size() >= count;
}

QUrl LocalHttpServer::deadUrl() {
    // The port the system handed out is released at once, so nothing listens on it in the returned
    // URL.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const auto port = probe.serverPort();
    probe.close();
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
}

void LocalHttpServer::onConnection() {
    // All pending connections are drained, since one newConnection signal can stand for several.
    while (auto* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared between the connections made for this socket, so the buffer lives as long as the
        // readyRead handler.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            Request request;
            if (!parseRequest(*buffer, request))
                return;
            // Any bytes after the parsed request are cleared with it; the reply closes the
            // connection anyway.
            buffer->clear();
            m_requests.append(request);
            const auto handler = m_routes.value(routeKey(request.method, request.path));
            const auto response
                = handler ? handler(request) : Response{404, "{\"detail\":\"not found\"}"};
            QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                + reasonPhrase(response.status) + "\r\n";
            if (!response.contentType.isEmpty())
                head += "Content-Type: " + response.contentType + "\r\n";
            for (const auto& [name, value] : response.headers)
                head += name + ": " + value + "\r\n";
            head += "Content-Length: " + QByteArray::number(response.body.size())
                + "\r\nConnection: close\r\n\r\n";
            // The closure captures the whole reply, so it can be sent later, after this handler
            // has returned.
            const auto answer = [socket, reply = head + response.body] {
                socket->write(reply);
                socket->disconnectFromHost();
            };
            if (response.delayMs > 0)
                QTimer::singleShot(response.delayMs, socket, answer);
            else
                answer();
        });
    }
}
