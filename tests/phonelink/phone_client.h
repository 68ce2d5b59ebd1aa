#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>

// The phone's side of the wire, for tests: sends bytes to the link on 127.0.0.1 and collects
// what comes back until the link closes the connection.
namespace PhoneClient {

struct Exchange {
    std::optional<QJsonObject> reply; // absent when the link closed without one
    bool closed = false; // the link closed the connection within the wait
};

// A request frame: the prefix and the compact JSON of the object.
QByteArray frame(const QJsonObject& request);
// A frame announcing `length` bytes, followed by `body`.
QByteArray rawFrame(quint32 length, const QByteArray& body);

// Sends the bytes and waits (running the event loop) for the link to close.
Exchange send(quint16 port, const QByteArray& bytes, int waitMs = 10000);
inline Exchange send(quint16 port, const QJsonObject& request) {
    return send(port, frame(request));
}

} // namespace PhoneClient
