/*
 * Tests desktop notifications against NotificationServer on a private session bus. The summary is
 * sent exactly as given. In the body, "&", "<" and ">" become entities, while quotes and "$(id)"
 * pass through unchanged. A bus without a notification service, or no reachable bus at all, leaves
 * send returning without failing the test.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "platform/desktop_notifications.h"
#include "support/notification_server.h"

namespace {

TEST(DesktopNotifications, SendsTypedArgumentsWithTheBodyEscaped) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    NotificationServer server;
    ASSERT_TRUE(server.start(bus.address()));

    DesktopNotifications::send(QStringLiteral("Vessamoor"), QStringLiteral("\"Oferta\" & <b>"),
        QStringLiteral("Gotowe: R&D <b>x</b> \"$(id)\" 'a'"));
    ASSERT_TRUE(server.waitFor(1));
    const auto& sent = server.received.first();
    EXPECT_EQ(sent.appName, u"Vessamoor");
    EXPECT_EQ(sent.summary, u"\"Oferta\" & <b>");
    EXPECT_EQ(sent.body, u"Gotowe: R&amp;D &lt;b&gt;x&lt;/b&gt; \"$(id)\" 'a'");
}

TEST(DesktopNotifications, BusWithoutANotificationServiceIsSilent) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    DesktopNotifications::send(
        QStringLiteral("Vessamoor"), QStringLiteral("T"), QStringLiteral("M"));
    QTest::qWait(100); // the bus's error answer arrives and is dropped
}

TEST(DesktopNotifications, NoSessionBusIsSilent) {
    // The socket path cannot exist, so connecting fails; the test only needs send to return.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-bus");
    DesktopNotifications::send(
        QStringLiteral("Vessamoor"), QStringLiteral("T"), QStringLiteral("M"));
    SUCCEED();
}

} // namespace
