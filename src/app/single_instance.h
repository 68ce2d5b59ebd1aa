#pragma once

#include <chrono>
#include <memory>

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include "platform/instance_lock.h"

// One instance per user. The first start holds a lock in the private runtime folder and listens
// on a local socket beside it; a later start hands its arguments over that socket and exits. An
// instance that quits stops listening at once but keeps the lock until its process has ended,
// so that a start meanwhile waits for it and then becomes the instance.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // Lock and socket in the private runtime folder.
    SingleInstance();
    // Lock and socket under that path prefix (tests).
    explicit SingleInstance(const QString& prefix);

    // What a start came to: this process is the instance, its arguments went to the running
    // one, or that one neither took them nor ended in time.
    enum class Start { claimed, handedOver, noAnswer };
    // Claims the instance, else hands the arguments to the running one. One that holds the lock
    // without listening (still starting, or quitting) is waited for, and so is one that takes
    // the arguments without answering yet, both for at most `patience`.
    Start start(const QStringList& arguments,
        std::chrono::milliseconds patience = std::chrono::seconds(60));

    // True when this process is (now) the running instance; it then listens for hand-overs.
    // Also true when the private runtime folder cannot be made: the app then runs on its own.
    bool claim();

    // Takes no more hand-overs, and drops those taken but not answered; the lock stays until
    // the process ends. Called as the application quits.
    void stopListening();

signals:
    // Arguments of a later start, without the program path.
    void received(const QStringList& arguments);

private:
    enum class HandOver { delivered, notListening, noAnswer };
    HandOver handOver(const QStringList& arguments, const QDeadlineTimer& deadline) const;
    void onConnection();

    QString m_prefix;
    std::unique_ptr<InstanceLock> m_lock;
    QLocalServer m_server;
};
