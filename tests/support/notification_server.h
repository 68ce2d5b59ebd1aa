#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A D-Bus session bus of this test process alone (no service activation), pointed at by
// DBUS_SESSION_BUS_ADDRESS. Qt keeps its first session bus connection for the life of the
// process, so one daemon serves every test of the process and stops with the application
// object; each handle points the environment at it and drops the stand-in service's connection
// when it goes. Make it before anything in the test uses the session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

    // For a suite whose tests need this bus: whenever one of them is to run in this process,
    // the bus becomes the session bus before the process's first test, so that no earlier test
    // fixes Qt's session bus connection on the unreachable one. Call once at namespace scope.
    static bool firstFor(const char* suiteName);

private:
    QString m_address;
};

// A stand-in freedesktop notification service on its own connection to the session bus; it
// keeps every notification it is sent.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Notification {
        QString appName;
        QString summary;
        QString body;
        QVariantMap hints;
    };

    // Takes the service name on a connection of its own; false when that failed.
    bool start(const QString& busAddress);
    // Turns the event loop until `count` notifications have arrived or the time is up.
    bool waitFor(int count, int timeoutMs = 20000) const;

    QList<Notification> received;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
        const QString& summary, const QString& body, const QStringList& actions,
        const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
};
