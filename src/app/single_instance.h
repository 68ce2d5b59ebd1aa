#pragma once

#include <memory>

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include "platform/instance_lock.h"

// One instance per user. The first start holds a lock in the private runtime folder and listens
// on a local socket beside it; a later start hands its arguments over that socket and exits.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Lock and socket in the private runtime folder.
    SingleInstance();
    // Lock and socket under that path prefix (tests).
    explicit SingleInstance(const QString& prefix);

    // True when this process is (now) the running instance; it then listens for hand-overs.
    // Also true when the private runtime folder cannot be made: the app then runs on its own.
    bool claim();

    // Sends the arguments to the running instance and waits for its receipt.
    bool handOver(const QStringList& arguments, int timeoutMs = 5000) const;

signals:
    // Arguments of a later start, without the program path.
    void received(const QStringList& arguments);

private:
    void onConnection();

    QString m_prefix;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer m_server;
};
