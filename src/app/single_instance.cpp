/*
 * Keeps one running instance per user. A start takes a lock file, clears any stale socket and
 * listens; if it cannot, it sends its arguments over a local socket to the instance holding the
 * lock and waits for a one-byte receipt. start() repeats the claim and the hand-over until one of
 * them succeeds or the patience runs out. The listening side answers the receipt and then emits
 * received().
 */
#include "app/single_instance.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLocalSocket>
#include <QThread>

#include "platform/runtime_dir.h"

namespace {

QString defaultPrefix() {
    const auto folder = RuntimeDir::path();
    // With no runtime folder the prefix is empty, and claim() then always succeeds, so every start
    // runs on its own.
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance");
}

// The one byte that confirms a hand-over; any other answer counts as no answer.
constexpr char receipt = '1';
// How often a start waiting for the running instance looks again.
constexpr unsigned long kRetryMs = 50;

} // namespace

SingleInstance::SingleInstance()
    : SingleInstance(defaultPrefix()) {
}

SingleInstance::SingleInstance(const QString& prefix)
    : m_prefix(prefix) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    // Its event loop has ended: a hand-over would wait for an answer that never comes.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &SingleInstance::stopListening);
}

SingleInstance::Start SingleInstance::start(
    const QStringList& arguments, std::chrono::milliseconds patience) {
    const QDeadlineTimer deadline(patience);
    while (true) {
        // The claim is tried first, so a start whose predecessor has just released the lock takes
        // over without connecting.
        if (claim())
            return Start::claimed;
        switch (handOver(arguments, deadline)) {
        case HandOver::delivered:
            return Start::handedOver;
        case HandOver::noAnswer:
            return Start::noAnswer;
        // The lock is held, but no server could be reached: retried every kRetryMs until the
        // deadline.
        case HandOver::notListening:
            break;
        }
        if (deadline.hasExpired())
            return Start::noAnswer;
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::claim() {
    if (m_prefix.isEmpty())
        return true;
    // A second claim by the same object keeps the lock it already has.
    if (m_lock)
        return true;
    auto lock = std::make_unique<InstanceLock>(m_prefix + QStringLiteral(".lock"));
    if (!lock->tryLock())
        return false;
    m_lock = std::move(lock);
    // Holding the lock, any socket left there belongs to an instance that has ended.
    const auto socket = m_prefix + QStringLiteral(".sock");
    QLocalServer::removeServer(socket);
    m_server.listen(socket);
    return true;
}

void SingleInstance::stopListening() {
    m_server.close();
    for (auto* socket : m_server.findChildren<QLocalSocket*>())
        socket->abort();
}

SingleInstance::HandOver SingleInstance::handOver(
    const QStringList& arguments, const QDeadlineTimer& deadline) const {
    if (m_prefix.isEmpty())
        return HandOver::notListening;
    QLocalSocket socket;
    socket.connectToServer(m_prefix + QStringLiteral(".sock"));
    // Each wait gets only what is left of the one deadline, so the whole hand-over, retries
    // included, stays within the patience.
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return HandOver::notListening;
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    // An instance that goes meanwhile drops the connection: it is waited for like one that
    // does not listen.
    const auto answered = [&] {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return false;
        while (socket.bytesAvailable() == 0) {
            if (!socket.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return true;
    };
    if (answered())
        return socket.read(1) == QByteArray(1, receipt) ? HandOver::delivered : HandOver::noAnswer;
    // Still connected but silent means the instance is alive and does not answer; a dropped
    // connection means it went away, and the start tries again.
    return socket.state() == QLocalSocket::ConnectedState ? HandOver::noAnswer
                                                          : HandOver::notListening;
}

void SingleInstance::onConnection() {
    while (auto* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream stream(socket);
            // The transaction lets a list that is split over several reads wait for the rest: a
            // partial read rolls back, and the next readyRead tries again.
            stream.startTransaction();
            QStringList arguments;
            stream >> arguments;
            if (!stream.commitTransaction())
                return;
            socket->write(QByteArray(1, receipt));
            socket->flush();
            emit received(arguments);
        });
    }
}
