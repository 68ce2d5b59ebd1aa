#pragma once

#include <chrono>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QString>

class QTcpSocket;
class QTimer;

// The phone's side of the wire, for tests: sends bytes to the link on this machine and collects
// what comes back until the link closes the connection. Any address of 127/8, or an IPv6
// address given to loopback, can stand for another device.
namespace PhoneClient {

struct Exchange {
    std::optional<QJsonObject> reply; // absent when the link closed without one
    bool closed = false; // the link closed the connection within the wait
};

// A request frame: the prefix and the compact JSON of the object.
QByteArray frame(const QJsonObject& request);
// A frame announcing `length` bytes, followed by `body`.
QByteArray rawFrame(quint32 length, const QByteArray& body);

// Where the link listens, as seen from the given address of this machine: 127.0.0.1 from any
// IPv4 address, the address itself from an IPv6 one (a link-local one with its interface).
QHostAddress linkAddressFrom(const QHostAddress& from);
// A connection to the link from the given address of this machine; null if it cannot connect.
std::unique_ptr<QTcpSocket> connectFrom(const QHostAddress& from, quint16 port);

// Sends the bytes and waits (running the event loop) for the link to close.
Exchange send(quint16 port, const QByteArray& bytes, int waitMs = 10000,
    const QHostAddress& from = QHostAddress::LocalHost);
inline Exchange send(quint16 port, const QJsonObject& request) {
    return send(port, frame(request));
}
inline Exchange sendFrom(const QString& from, quint16 port, const QJsonObject& request) {
    return send(port, frame(request), 10000, QHostAddress(from));
}

// A request whose reply comes later (a pairing request), sent while the test goes on.
struct Waiting {
    Waiting(const QString& from, quint16 port, const QJsonObject& request);
    bool answered() const { return received.size() > 4; }
    QJsonObject reply() const;

    std::unique_ptr<QTcpSocket> socket;
    QByteArray received;
};

// A peer that asks to pair and, whenever it is answered, asks again a few seconds later, on a
// timer of its own, for as long as it lives: a device that keeps coming back, or a phone that is
// told no or finds no room in a busy line. Each request is its own connection from the given
// address.
class AskingAgain {
public:
    AskingAgain(const QString& from, quint16 port, std::chrono::milliseconds again,
        const QString& device = QStringLiteral("X"));
    ~AskingAgain();
    // The replies so far, oldest first.
    const QList<QJsonObject>& replies() const { return m_replies; }

private:
    void ask();

    QHostAddress m_from;
    quint16 m_port;
    QString m_device;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_received;
    QList<QJsonObject> m_replies;
    std::unique_ptr<QTimer> m_again;
};

} // namespace PhoneClient
