#pragma once

#include <QString>

// Desktop notifications through the freedesktop notification service on the session bus.
namespace DesktopNotifications {

// Shows one notification from `appName`, with `summary` as its heading and `body` as its text.
// Sent and forgotten: without a session bus or a notification service nothing happens.
void send(const QString& appName, const QString& summary, const QString& body);

// The body with "&", "<" and ">" escaped: servers may read the body as markup.
QString escapeBody(const QString& body);

} // namespace DesktopNotifications
