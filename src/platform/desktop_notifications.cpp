/*
 * Sends notifications by building a freedesktop Notify call on the session bus by hand, without
 * awaiting a reply.
 */
#include "platform/desktop_notifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace DesktopNotifications {

QString escapeBody(const QString& body) {
    // Double quotes, which toHtmlEscaped also turns into &quot;, are put back, so only &, < and >
    // end up escaped.
    return body.toHtmlEscaped().replace(QStringLiteral("&quot;"), QStringLiteral("\""));
}

void send(const QString& appName, const QString& summary, const QString& body) {
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto message = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("vessamoor")}};
    // Arguments follow Notify's order: replaces id 0 for a new notification, no icon, no actions,
    // and timeout -1 for the server's default.
    message << appName << 0u << QString() << summary << escapeBody(body) << QStringList() << hints
            << -1;
    // No reply is awaited: a missing service only produces an error reply nobody reads.
    bus.call(message, QDBus::NoBlock);
}

} // namespace DesktopNotifications
