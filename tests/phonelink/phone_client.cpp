/*
 * Frames JSON requests, connects from a chosen local address and collects what the link sends
 * back. Each frame is a 4-byte big-endian length followed by the body. `send` is blocking: it
 * connects, writes, runs the event loop until the link closes or the wait ends, and then parses
 * one reply. `Waiting` writes its request and keeps gathering bytes on `readyRead` while the test
 * goes on. `AskingAgain` opens a fresh connection for each request; when one closes, it records
 * any reply and starts its single-shot timer, whose timeout asks again.
 */
#include "phone_client.h"

#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QtEndian>

namespace PhoneClient {

namespace {

// The reply a peer received: the body of the frame after its length.
QJsonObject replyIn(const QByteArray& received) {
    // The announced length is ignored and everything after the prefix is parsed, so bytes that are
    // not a JSON object give an empty object.
    return QJsonDocument::fromJson(received.mid(4)).object();
}

} // namespace

QByteArray rawFrame(quint32 length, const QByteArray& body) {
    QByteArray prefix(4, Qt::Uninitialized);
    // Writes the most significant byte first: a length of 5 gives the bytes 00 00 00 05.
    qToBigEndian(length, prefix.data());
    return prefix + body;
}

QByteArray frame(const QJsonObject& request) {
    const auto json = QJsonDocument(request).toJson(QJsonDocument::Compact);
    // The prefix counts bytes of the compact UTF-8 JSON, not characters.
    return rawFrame(quint32(json.size()), json);
}

QHostAddress linkAddressFrom(const QHostAddress& from) {
    return from.protocol() == QAbstractSocket::IPv6Protocol ? from
                                                            : QHostAddress(QHostAddress::LocalHost);
}

std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& from, quint16 port) {
    auto socket = std::make_unique<QTcpSocket>();
    // Binding sets the source address the link sees, so one machine can act as several peers.
    if (!socket->bind(from))
        return nullptr;
    socket->connectToHost(linkAddressFrom(from), port);
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 20000))
        return nullptr;
    return socket;
}

Exchange send(quint16 port, const QByteArray& bytes, int waitMs, const QHostAddress& from) {
    const auto socket = connectFrom(from, port);
    if (!socket)
        return {};
    QByteArray received;
    // Appends on every `readyRead` while `qWaitFor` spins the event loop below.
    QObject::connect(socket.get(), &QTcpSocket::readyRead, [&] { received += socket->readAll(); });
    socket->write(bytes);
    Exchange exchange;
    exchange.closed = QTest::qWaitFor(
        [&] { return socket->state() == QAbstractSocket::UnconnectedState; }, waitMs);
    // Picks up bytes that arrived together with the close and were not yet delivered through
    // `readyRead`.
    received += socket->readAll();
    if (received.size() >= 4) {
        const auto length = qFromBigEndian<quint32>(received.constData());
        const auto document = QJsonDocument::fromJson(received.mid(4, length));
        // Only exactly one whole frame counts: a prefix of 10 followed by 10 bytes gives a reply,
        // while 9 or 11 bytes give none.
        if (received.size() == 4 + qsizetype(length) && document.isObject())
            exchange.reply = document.object();
    }
    return exchange;
}

Waiting::Waiting(const QString& from, quint16 port, const QJsonObject& request)
    : socket(connectFrom(QHostAddress(from), port)) {
    if (!socket)
        return;
    QObject::connect(
        socket.get(), &QTcpSocket::readyRead, [this] { received += socket->readAll(); });
    socket->write(frame(request));
}

QJsonObject Waiting::reply() const {
    return replyIn(received);
}

AskingAgain::AskingAgain(const QString& from, quint16 port, std::chrono::milliseconds again,
    const QString& device)
    : m_from(from)
    , m_port(port)
    , m_device(device)
    , m_again(std::make_unique<QTimer>()) {
    m_again->setSingleShot(true);
    m_again->setInterval(again);
    QObject::connect(m_again.get(), &QTimer::timeout, [this] { ask(); });
    ask();
}

AskingAgain::~AskingAgain() = default;

void AskingAgain::ask() {
    // Replacing `m_socket` destroys the previous connection's socket and disconnects its handlers.
    m_socket = std::make_unique<QTcpSocket>();
    m_received.clear();
    auto* socket = m_socket.get();
    QObject::connect(socket, &QTcpSocket::connected, [this, socket] {
        socket->write(frame({{"type", "pairRequest"}, {"device", m_device}}));
    });
    QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] {
        m_received += socket->readAll();
    });
    // With the timer as context object, this handler is dropped once the timer is destroyed.
    QObject::connect(socket, &QTcpSocket::disconnected, m_again.get(), [this, socket] {
        m_received += socket->readAll();
        // More than 4 bytes means at least one body byte followed the prefix.
        if (m_received.size() > 4)
            m_replies.append(replyIn(m_received));
        // The guard keeps a pending retry from being pushed later.
        if (!m_again->isActive())
            m_again->start();
    });
    socket->bind(m_from);
    socket->connectToHost(linkAddressFrom(m_from), m_port);
}

} // namespace PhoneClient
