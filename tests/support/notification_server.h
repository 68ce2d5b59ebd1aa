#pragma once

#include <memory>

#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A D-Bus session bus of this test process alone (no service activation), pointed at by
// DBUS_SESSION_BUS_ADDRESS. Start it before anything in the process uses the session bus.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    bool running() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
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
    bool waitFor(int count, int timeoutMs = 5000) const;

    QList<Notification> received;

public Q_SLOTS:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon,
        const QString& summary, const QString& body, const QStringList& actions,
        const QVariantMap& hints, int expireTimeout);
    QStringList GetCapabilities();
};
