#include "support/signed_in_account.h"

#include <QThread>

#include "integrations/keychain.h"
#include "processing/server_api.h"

namespace {

constexpr int kStartMs = 5000;

} // namespace

SignedInAccount::SignedInAccount() {
    m_bus.setStandardErrorFile(QProcess::nullDevice());
    m_bus.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1")});
    if (!m_bus.waitForStarted(kStartMs) || !m_bus.waitForReadyRead(kStartMs))
        qFatal("a signed-in run needs dbus-daemon");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());

    // The keyring's password comes on standard input; it says where its control socket is
    // once it serves.
    m_keyring.setStandardErrorFile(QProcess::nullDevice());
    m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
            QStringLiteral("--components=secrets")});
    if (!m_keyring.waitForStarted(kStartMs))
        qFatal("a signed-in run needs gnome-keyring-daemon");
    m_keyring.write("bench");
    m_keyring.closeWriteChannel();
    if (!m_keyring.waitForReadyRead(kStartMs))
        qFatal("the keyring did not start");

    // The keyring takes its name on the bus a moment after it says it serves.
    bool stored = false;
    for (int attempt = 0; attempt < 50 && !stored; ++attempt) {
        stored = Keychain::set(QStringLiteral("bench-token"), ServerApi::tokenAccount);
        if (!stored)
            QThread::msleep(100);
    }
    if (!stored)
        qFatal("the keyring did not take the token");
    qputenv("VESSAMOOR_API", "http://127.0.0.1:9/");
}

SignedInAccount::~SignedInAccount() {
    for (auto* service : {&m_keyring, &m_bus}) {
        service->terminate();
        service->waitForFinished(kStartMs);
    }
}
