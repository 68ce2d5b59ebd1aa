#include "notification_server.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QTest>

#include "test_home.h"

namespace {

const QString connectionName = QStringLiteral("test-notification-server");

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    // No service folders: nothing installed on the machine is activated on this bus.
    const auto config = TestHome::writeFile(QStringLiteral("dbus/session.conf"),
        QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:tmpdir=")
            + QDir::tempPath().toUtf8()
            + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                                "</busconfig>\n"));
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus() {
    QDBusConnection::disconnectFromBus(connectionName);
    m_daemon.terminate();
    m_daemon.waitForFinished(5000);
}

bool NotificationServer::start(const QString& busAddress) {
    auto bus = QDBusConnection::connectToBus(busAddress, connectionName);
    return bus.isConnected()
        && bus.registerObject(
            QStringLiteral("/org/freedesktop/Notifications"), this, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

bool NotificationServer::waitFor(int count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return received.size() >= count; }, timeoutMs);
}

uint NotificationServer::Notify(const QString& appName, uint, const QString&,
    const QString& summary, const QString& body, const QStringList&, const QVariantMap& hints,
    int) {
    received.append({appName, summary, body, hints});
    return static_cast<uint>(received.size());
}

QStringList NotificationServer::GetCapabilities() {
    return {QStringLiteral("body"), QStringLiteral("body-markup")};
}
