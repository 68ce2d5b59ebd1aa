#include "app/single_instance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

#include "platform/runtime_dir.h"

namespace {

QString defaultPrefix() {
    const auto folder = RuntimeDir::path();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/instance");
}

constexpr char receipt = '1';

} // namespace

SingleInstance::SingleInstance()
    : SingleInstance(defaultPrefix()) {
}

SingleInstance::SingleInstance(const QString& prefix)
    : m_prefix(prefix) {
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
}

bool SingleInstance::claim() {
    if (m_prefix.isEmpty())
        return true;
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

bool SingleInstance::handOver(const QStringList& arguments, int timeoutMs) const {
    if (m_prefix.isEmpty())
        return false;
    // The running instance may hold the lock a moment before it listens.
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(m_prefix + QStringLiteral(".sock"));
        if (socket.waitForConnected(timeoutMs))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QByteArray message;
    QDataStream stream(&message, QIODevice::WriteOnly);
    stream << arguments;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() == 0)
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    return socket.read(1) == QByteArray(1, receipt);
}

void SingleInstance::onConnection() {
    while (auto* socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream stream(socket);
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
