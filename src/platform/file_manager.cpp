/*
 * Asks a file manager over D-Bus to show a path, and opens the nearest existing folder instead
 * when there is no session bus or the call fails.
 */
#include "platform/file_manager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

void openContainingFolder(const QString& path) {
    auto folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir() && folder != QDir::rootPath())
        folder = QFileInfo(folder).absolutePath();
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

namespace FileManager {

void reveal(const QString& path) {
    const auto absolute = QFileInfo(path).absoluteFilePath();
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(absolute);
        return;
    }
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes a list of file URIs and a startup id, left empty.
    message << QStringList{QUrl::fromLocalFile(absolute).toString(QUrl::FullyEncoded)} << QString();
    // Asynchronous: a file manager that is slow to start must not hold up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message));
    // The path is captured by value because reveal() has returned by then, and the watcher deletes
    // itself on either outcome.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [absolute](auto* finished) {
        if (finished->isError())
            openContainingFolder(absolute);
        finished->deleteLater();
    });
}

} // namespace FileManager
