#include "phonelink/phone_connection.h"

#include <QFile>
#include <QTcpSocket>

#include "phonelink/peer_filter.h"
#include "phonelink/phone_frame.h"
#include "phonelink/upload_request.h"
#include "platform/socket_peer.h"

namespace {
constexpr qint64 kChunk = 1024 * 1024;
}

PhoneConnection::PhoneConnection(QTcpSocket* socket, const Timeouts& timeouts, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
    , m_timeouts(timeouts)
    , m_peer(PeerFilter::plain(socket->peerAddress()).toString()) {
    m_socket->setParent(this);
    m_socket->setReadBufferSize(kRequestBuffer);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        if (m_phase == Phase::receiving)
            finishReceiving(false);
        else
            drop();
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &PhoneConnection::readAvailable);
    // A peer that goes away is done with, also while its reply is still being worked out.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (m_phase == Phase::receiving)
            finishReceiving(false);
        else
            drop();
    });
    m_timer.start(m_timeouts.header);
    // Bytes may be waiting already; they are read once the creator has connected to the signals.
    QMetaObject::invokeMethod(this, &PhoneConnection::readAvailable, Qt::QueuedConnection);
}

void PhoneConnection::readAvailable() {
    switch (m_phase) {
    case Phase::length:
    case Phase::request:
        readRequest();
        break;
    case Phase::receiving:
        receiveChunks();
        break;
    case Phase::draining:
        drainAvailable();
        break;
    case Phase::waiting:
        if (sentTooMuch())
            drop();
        break;
    case Phase::closed:
        break;
    }
}

bool PhoneConnection::sentTooMuch() const {
    return m_socket->bytesAvailable() > m_announced;
}

void PhoneConnection::readRequest() {
    if (m_phase == Phase::length) {
        if (m_socket->bytesAvailable() < PhoneFrame::kPrefixSize)
            return;
        m_length = PhoneFrame::length(m_socket->read(PhoneFrame::kPrefixSize));
        if (!PhoneFrame::acceptsRequestLength(m_length)) {
            drop();
            return;
        }
        m_phase = Phase::request;
    }
    if (m_socket->bytesAvailable() < m_length)
        return;
    const auto request = PhoneFrame::parseRequest(m_socket->read(m_length));
    if (!request) {
        drop();
        return;
    }
    m_timer.stop();
    m_phase = Phase::waiting;
    // Only an upload is followed by bytes of its own; those are read as they are wanted. An
    // upload is answered even when they do not match its header: the reply drops them.
    const bool upload = request->value(QStringLiteral("type")) == QStringLiteral("upload");
    m_announced = upload ? UploadRequest::announcedBytes(*request) : 0;
    m_socket->setReadBufferSize(kBodyBuffer);
    if (!upload && sentTooMuch()) {
        drop();
        return;
    }
    emit requestArrived(*request);
}

void PhoneConnection::receive(QFile* file, qint64 bytes) {
    m_file = file;
    m_remaining = bytes;
    m_phase = Phase::receiving;
    m_timer.start(m_timeouts.idle);
    // The bytes may all be here already; finish on the next turn of the event loop either way,
    // so that the caller is waiting for the signal when it comes.
    QMetaObject::invokeMethod(this, &PhoneConnection::receiveChunks, Qt::QueuedConnection);
}

void PhoneConnection::receiveChunks() {
    if (m_phase != Phase::receiving)
        return;
    while (m_remaining > 0 && m_socket->bytesAvailable() > 0) {
        const auto chunk = m_socket->read(std::min(m_remaining, kChunk));
        if (m_file->write(chunk) != chunk.size()) {
            finishReceiving(false);
            return;
        }
        m_remaining -= chunk.size();
        m_announced -= chunk.size();
        m_timer.start(m_timeouts.idle);
    }
    if (m_remaining <= 0)
        finishReceiving(true);
    else if (m_socket->state() != QAbstractSocket::ConnectedState)
        finishReceiving(false);
}

void PhoneConnection::finishReceiving(bool complete) {
    m_timer.stop();
    m_phase = Phase::waiting;
    m_file = nullptr;
    emit received(complete);
}

bool PhoneConnection::hasPeerLeft() const {
    return m_phase == Phase::closed || SocketPeer::hasLeft(m_socket->socketDescriptor());
}

void PhoneConnection::reply(const QJsonObject& reply, qint64 unread) {
    if (m_phase == Phase::closed)
        return;
    m_socket->write(PhoneFrame::encodeReply(reply));
    m_phase = Phase::draining;
    m_remaining = std::min(std::max<qint64>(unread, 0), kLongestDrain);
    // Whatever is still unsent or undropped when this runs out is cut off.
    m_timer.start(m_timeouts.drain);
    drainAvailable();
}

void PhoneConnection::drainAvailable() {
    const auto dropped = m_socket->skip(std::min(m_remaining, m_socket->bytesAvailable()));
    m_remaining -= std::max<qint64>(dropped, 0);
    // Whatever the peer sends beyond that stays unread, at most a buffer's worth, until the
    // connection closes.
    if (m_remaining <= 0)
        m_socket->disconnectFromHost();
}

void PhoneConnection::drop() {
    if (m_phase == Phase::closed)
        return;
    const bool wasReceiving = m_phase == Phase::receiving;
    m_phase = Phase::closed;
    m_timer.stop();
    if (wasReceiving)
        emit received(false);
    m_socket->abort();
    emit closed();
    deleteLater();
}
