/*
 * Gives the benchmark a private D-Bus session bus and an unlocked GNOME keyring holding a made-up
 * token, in a fixed order: the bus starts and its address is exported, then the keyring starts, is
 * awaited on the bus, and receives the token. Any failed step ends the process through qFatal.
 */
#include "support/signed_in_account.h"

#include <csignal>

#include <sys/prctl.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QThread>

#include "integrations/keychain.h"
#include "processing/server_api.h"

namespace {

// One limit used everywhere: start, first output, password write, the wait on the bus and shutdown
// of each service.
constexpr int kStartMs = 5000;
constexpr int kPollMs = 50;

// The services end with the benchmark also when it aborts.
void endWithParent(QProcess& service) {
    // Runs in the child before exec: the kernel sends it SIGTERM when the parent thread dies.
    service.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

} // namespace

SignedInAccount::SignedInAccount() {
    endWithParent(m_bus);
    endWithParent(m_keyring);
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    // --print-address=1 writes the bus address on standard output, so the first line read is that
    // address.
    if (!m_bus.waitForStarted(kStartMs) || !m_bus.waitForReadyRead(kStartMs))
        qFatal("a signed-in run needs dbus-daemon");
    // Set before the first QDBusConnection::sessionBus() below, which connects to whatever this
    // variable names.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());

    // The keyring's password comes on standard input.
    m_keyring.setStandardOutputFile(QProcess::nullDevice());
    m_keyring.setStandardErrorFile(QProcess::nullDevice());
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
            QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kStartMs))
        qFatal("a signed-in run needs gnome-keyring-daemon");
    m_keyring.write("bench");
    m_keyring.waitForBytesWritten(kStartMs);
    // Closing standard input ends the password, so the keyring can unlock.
    m_keyring.closeWriteChannel();

    // Waits for the keyring to take its name on the bus: asked before, the bus would start
    // another one on its own.
    const auto bus = QDBusConnection::sessionBus().interface();
    const auto serving = [&] {
        return bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")).value();
    };
    // Polls every 50 ms for up to about 5 s, ending early with qFatal if the keyring process
    // exits.
    for (int waited = 0; !serving(); waited += kPollMs) {
        if (waited > kStartMs || m_keyring.state() == QProcess::NotRunning)
            qFatal("the keyring did not start");
        QThread::msleep(kPollMs);
    }
    if (!Keychain::set(QStringLiteral("bench-token"), ServerApi::tokenAccount))
        qFatal("the keyring did not take the token");
    // Port 9 on loopback, so server requests fail locally.
    qputenv("VESSAMOOR_API", "http://127.0.0.1:9/");
}

SignedInAccount::~SignedInAccount() {
    // Stopped in reverse order of starting: the keyring before the bus it is registered on.
    for (auto* service : {&m_keyring, &m_bus}) {
        service->terminate();
        service->waitForFinished(kStartMs);
    }
}
