#include "integrations/loopback_listener.h"

#include <memory>

#include <QPointer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include "library/localization.h"

namespace {

// When a name repeats, the first occurrence wins, already percent-decoded; for example
// `?code=a&code=b` gives "a".
std::optional<QString> firstItem(const QUrlQuery& query, QStringView name) {
    for (const auto& [key, value] : query.queryItems(QUrl::FullyDecoded))
        if (key == name)
            return value;
    return std::nullopt;
}

// The message is HTML-escaped before being placed in the page, and Content-Length counts the UTF-8
// bytes of the body, so a non-ASCII message still gives the right length.
QByteArray page(const QString& message) {
    const auto body = QStringLiteral("<html><meta charset='utf-8'><body "
                                     "style='font-family:system-ui,sans-serif;background:#191919;"
                                     "color:#fafaf8;padding:48px'><h2>⊙ vessamoor</h2><p>")
                          .toUtf8()
        + message.toHtmlEscaped().toUtf8() + QByteArrayLiteral("</p></body></html>");
    return QByteArrayLiteral("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
                             "Content-Length: ")
        + QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n")
        + body;
}

} // namespace

LoopbackListener::LoopbackListener(
    QString state, std::chrono::milliseconds timeout, std::chrono::milliseconds requestLineTime)
    : m_state(std::move(state))
    , m_requestLineTime(requestLineTime) {
    // Single-shot, so the timeout ends the wait at most once; finish stops it when the redirect
    // comes first.
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeout);
    connect(&m_timeout, &QTimer::timeout, this, [this] {
        finish(std::unexpected(GmailError::auth(QStringLiteral("przekroczono czas logowania"))));
    });
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackListener::onConnection);
}

// Port 0 lets the system choose a free port, which port() then reports.
bool LoopbackListener::listen() {
    // Only this machine can reach the listener: the code never crosses a network.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    // Started only after listening works, so a listener that failed to listen never times out into
    // finished.
    m_timeout.start();
    return true;
}

LoopbackListener::Redirect LoopbackListener::parse(const QByteArray& received) {
    const auto text = QString::fromUtf8(received);
    const auto lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // The path starts as "/", so a request line with fewer than two tokens still yields a valid
    // URL.
    Redirect redirect{QStringLiteral("/"), {}, {}, {}};
    if (!lines.isEmpty()) {
        // For "GET /?code=abc&state=xyz HTTP/1.1" the second token is "/?code=abc&state=xyz",
        // giving code "abc" and state "xyz".
        const auto tokens = lines.first().split(u' ', Qt::SkipEmptyParts);
        if (tokens.size() >= 2)
            redirect.path = tokens[1];
    }
    const QUrl url(QStringLiteral("http://127.0.0.1") + redirect.path);
    // An unparsable path leaves code, error and state all absent.
    if (url.isValid()) {
        const QUrlQuery query(url);
        redirect.code = firstItem(query, u"code");
        redirect.error = firstItem(query, u"error");
        redirect.state = firstItem(query, u"state");
    }
    return redirect;
}

void LoopbackListener::onConnection() {
    // Drains every connection waiting, since one newConnection signal can stand for several.
    while (auto* socket = m_server.nextPendingConnection()) {
        // A connection is answered even when the wait has ended and the listener is gone.
        socket->setParent(nullptr);
        // Shared by the three handlers below, so the bytes read and the answered flag are common
        // to all of them.
        auto received = std::make_shared<QByteArray>();
        auto handled = std::make_shared<bool>(false);
        // The QPointer becomes null if the listener is destroyed, so a late answer still goes out
        // without touching it.
        const auto respond = [listener = QPointer(this), socket, received, handled] {
            if (*handled)
                return;
            *handled = true;
            const auto redirect = parse(*received);
            // Only a redirect that arrives before any outcome and passes accepts ends the wait;
            // all others get the aborted page.
            const bool endsWait = listener && !listener->m_outcome && listener->accepts(redirect);
            // The page is written only while the peer is still connected; the outcome is still
            // recorded either way.
            if (socket->state() == QAbstractSocket::ConnectedState) {
                socket->write(page(endsWait && redirect.code
                        ? L(QStringLiteral("Połączono z Gmailem. Możesz wrócić do Vessamoor."))
                        : L(QStringLiteral("Logowanie przerwane."))));
                socket->disconnectFromHost();
            }
            // A redirect without a code finishes with its `error` value, or a fixed message when
            // it has none.
            if (endsWait)
                listener->finish(redirect.code
                        ? std::expected<QString, GmailError>(*redirect.code)
                        : std::unexpected(GmailError::auth(
                            redirect.error.value_or(QStringLiteral("brak kodu")))));
        };
        connect(socket, &QTcpSocket::readyRead, socket, [socket, received, respond] {
            // Reads no more than the room left, so the buffer never grows past maxRequestLine.
            received->append(socket->read(maxRequestLine - received->size()));
            if (received->contains("\r\n") || received->size() >= maxRequestLine)
                respond();
        });
        // Runs respond first, so a peer that closes before sending a full line is still judged on
        // what it sent.
        connect(socket, &QTcpSocket::disconnected, socket, [socket, respond] {
            respond();
            socket->deleteLater();
        });
        // The socket is the timer's context, so both timers are dropped once it is deleted; at
        // requestLineTime whatever has arrived is answered.
        QTimer::singleShot(m_requestLineTime, socket, respond);
        // A peer that never reads the answer does not keep the socket forever.
        QTimer::singleShot(2 * m_requestLineTime, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

// An absent state never equals m_state, so a request without one is never accepted.
bool LoopbackListener::accepts(const Redirect& redirect) const {
    // The browser's icon request, and anything not sent back by this sign-in's own consent
    // page, leave the wait going.
    return !redirect.path.startsWith(QStringLiteral("/favicon")) && redirect.state == m_state;
}

// Guarded so that a timeout after the redirect, or a second redirect, cannot overwrite the outcome
// or emit finished again.
void LoopbackListener::finish(std::expected<QString, GmailError> outcome) {
    if (m_outcome)
        return;
    m_outcome = std::move(outcome);
    m_timeout.stop();
    // Closing the server stops new connections; sockets already open keep their own handlers.
    m_server.close();
    emit finished();
}
