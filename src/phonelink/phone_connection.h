#pragma once

#include <chrono>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include "phonelink/phone_frame.h"

class QFile;
class QTcpSocket;

// One connection of the phone link: one framed request, optionally an upload's bytes, one reply.
// Nothing the peer sends beyond that is kept: the socket buffers at most one request, and a
// byte more than the request announced closes the connection. The connection deletes itself
// once closed, also when the peer goes away while it waits for the reply.
class PhoneConnection : public QObject {
    Q_OBJECT
public:
    struct Timeouts {
        // From accepting to the whole request: a phone sends it at once.
        std::chrono::milliseconds header{5'000};
        std::chrono::milliseconds idle{30'000}; // between chunks of an upload
        std::chrono::milliseconds drain{5'000}; // reading what is left after the reply
    };
    // Dropped after a reply, so that the peer sees the reply rather than a reset.
    static constexpr qint64 kLongestDrain = 64ll * 1024 * 1024;
    // What the socket holds unread at most: a whole request, then a share of an upload.
    static constexpr qint64 kRequestBuffer = PhoneFrame::kPrefixSize + PhoneFrame::kLongestRequest;
    static constexpr qint64 kBodyBuffer = 256 * 1024;

    PhoneConnection(QTcpSocket* socket, const Timeouts& timeouts, QObject* parent = nullptr);

    // The peer's address as text (an IPv4 peer as IPv4).
    QString peer() const { return m_peer; }
    // Whether no request is being worked on: the whole request has yet to arrive, or its reply
    // has been sent and only the peer's leftover bytes are awaited.
    bool isIdle() const {
        return m_phase == Phase::length || m_phase == Phase::request || m_phase == Phase::draining;
    }

    // Writes exactly `bytes` bytes of the stream into the file, then emits received(true);
    // received(false) when the peer leaves, errs or stays idle first.
    void receive(QFile* file, qint64 bytes);
    // Whether the peer has gone, also when the connection has yet to notice.
    bool hasPeerLeft() const;
    // Sends the reply and closes, reading and dropping up to `unread` bytes the peer still
    // announced (at most kLongestDrain) so that its last writes do not reset the connection.
    void reply(const QJsonObject& reply, qint64 unread = 0);
    // Closes without a reply.
    void drop();

signals:
    // The request, once its bytes are complete and parsed.
    void requestArrived(const QJsonObject& request);
    void received(bool complete);
    void closed();

private:
    enum class Phase { length, request, waiting, receiving, draining, closed };
    void readAvailable();
    void readRequest();
    void receiveChunks();
    void finishReceiving(bool complete);
    void drainAvailable();
    bool sentTooMuch() const;

    QTcpSocket* m_socket;
    Timeouts m_timeouts;
    QString m_peer;
    Phase m_phase = Phase::length;
    quint32 m_length = 0;
    QTimer m_timer;
    QFile* m_file = nullptr;
    qint64 m_remaining = 0; // bytes still to receive, or to drop after the reply
    qint64 m_announced = 0; // bytes the request said follow it and not yet taken
};
