#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>

class QTcpSocket;

// The phone's side of the wire, for tests: sends bytes to the link on 127.0.0.1 and collects
// what comes back until the link closes the connection. Any address of 127/8 can stand for
// another device.
namespace PhoneClient {

struct Exchange {
    std::optional<QJsonObject> reply; // absent when the link closed without one
    bool closed = false; // the link closed the connection within the wait
};

// A request frame: the prefix and the compact JSON of the object.
QByteArray frame(const QJsonObject& request);
// A frame announcing `length` bytes, followed by `body`.
QByteArray rawFrame(quint32 length, const QByteArray& body);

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

} // namespace PhoneClient
