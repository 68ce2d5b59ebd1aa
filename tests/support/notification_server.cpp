/*
 * Runs a private dbus-daemon for the test process and a notification server on it.
 * PrivateSessionBus starts the daemon on its first construction and points
 * DBUS_SESSION_BUS_ADDRESS at it. firstFor adds a GoogleTest environment that constructs one
 * before the tests when a named suite has tests to run. NotificationServer takes the notifications
 * service name on its own connection and records every Notify call in `received`.
 */
#include "notification_server.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString connectionName = QStringLiteral("test-notification-server");

// The one daemon of the process, with its configuration; stopped with the application object.
struct BusDaemon {
    QTemporaryDir folder{QDir::tempPath() + QStringLiteral("/vessamoor-bus-XXXXXX")};
    QProcess process;
};

// Set by startDaemon and cleared by stopDaemon, which runs when the application object is
// destroyed.
BusDaemon* daemon = nullptr;

void stopDaemon() {
    daemon->process.terminate();
    daemon->process.waitForFinished(5000);
    delete daemon;
    daemon = nullptr;
}

// The daemon's address; empty when it could not be started.
QString startDaemon() {
    daemon = new BusDaemon;
    // Registered before any step can fail, so the daemon object is stopped and freed even after an
    // early return.
    qAddPostRoutine(stopDaemon);
    // No service folders: nothing installed on the machine is activated on this bus.
    QFile config(daemon->folder.filePath(QStringLiteral("session.conf")));
    if (!config.open(QIODevice::WriteOnly))
        return {};
    config.write(
        QByteArrayLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus "
                          "Configuration 1.0//EN\" "
                          "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig><type>session</type><listen>unix:tmpdir=")
        + QDir::tempPath().toUtf8()
        + QByteArrayLiteral("</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                            "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy>"
                            "</busconfig>\n"));
    config.close();
    auto& process = daemon->process;
    process.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    if (!process.waitForStarted(5000))
        return {};
    // With --print-address=1 the daemon writes its address as a line on stdout; reading stops at a
    // full line or after 5 s without output.
    while (!process.canReadLine() && process.waitForReadyRead(5000)) { }
    return QString::fromUtf8(process.readLine()).trimmed();
}

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    // A function-local static: the daemon is started only by the first bus constructed, and each
    // later one reuses the address, which is empty if starting failed.
    static const QString address = startDaemon();
    m_address = address;
    // With no address, the environment variable is left as it was.
    if (!m_address.isEmpty())
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
}

PrivateSessionBus::~PrivateSessionBus() {
    // Closes only the notification server's named connection; the daemon keeps running until the
    // application object goes.
    QDBusConnection::disconnectFromBus(connectionName);
}

bool PrivateSessionBus::firstFor(const char* suiteName) {
    class FirstBus : public ::testing::Environment {
    public:
        explicit FirstBus(const char* suite)
            : m_suite(suite) { }
        void SetUp() override {
            const auto* tests = ::testing::UnitTest::GetInstance();
            for (int i = 0; i < tests->total_test_suite_count(); ++i) {
                const auto* suite = tests->GetTestSuite(i);
                if (m_suite == suite->name() && suite->test_to_run_count() > 0) {
                    // Building a bus here starts the daemon and sets the address before the
                    // suite's tests connect to it.
                    PrivateSessionBus bus;
                    return;
                }
            }
        }

    private:
        std::string m_suite;
    };
    ::testing::AddGlobalTestEnvironment(new FirstBus(suiteName));
    return true;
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
    // Ids count up from 1 in order of arrival, so the nth notification received gets id n.
    return static_cast<uint>(received.size());
}

QStringList NotificationServer::GetCapabilities() {
    return {QStringLiteral("body"), QStringLiteral("body-markup")};
}
