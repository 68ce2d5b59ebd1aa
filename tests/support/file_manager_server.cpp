/*
 * Records what the application asks a desktop file manager to show and which URLs it asks the
 * desktop to open. FileManagerServer publishes itself on a named bus connection and appends each
 * ShowItems call's URIs to `shown`, which waitForRequest polls. FileOpenerStandIn takes over one
 * URL scheme for its lifetime.
 */
#include "file_manager_server.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QTest>

namespace {

const QString connectionName = QStringLiteral("test-file-manager");

} // namespace

bool FileManagerServer::start(const QString& busAddress) {
    // The fixed connection name means a second start reuses the same named connection instead of
    // opening another.
    auto bus = QDBusConnection::connectToBus(busAddress, connectionName);
    return bus.isConnected()
        && bus.registerObject(
            QStringLiteral("/org/freedesktop/FileManager1"), this, QDBusConnection::ExportAllSlots)
        && bus.registerService(QStringLiteral("org.freedesktop.FileManager1"));
}

bool FileManagerServer::waitForRequest(int timeoutMs) const {
    return QTest::qWaitFor([&] { return !shown.isEmpty(); }, timeoutMs);
}

void FileManagerServer::ShowItems(const QStringList& uris, const QString&) {
    shown.append(uris);
}

FileOpenerStandIn::FileOpenerStandIn(const QString& scheme)
    : m_scheme(scheme) {
    // QDesktopServices calls the slot named "open" with each URL of this scheme; the destructor
    // unsets it again.
    QDesktopServices::setUrlHandler(m_scheme, this, "open");
}

FileOpenerStandIn::~FileOpenerStandIn() {
    QDesktopServices::unsetUrlHandler(m_scheme);
}

void FileOpenerStandIn::open(const QUrl& url) {
    opened.append(url);
}
