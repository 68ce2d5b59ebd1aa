#include <gtest/gtest.h>

#include <QNetworkInterface>
#include <QTest>

#include "platform/service_advertiser.h"

namespace {

// mDNS must never leave the machine: the announcement is tried only in a network namespace
// that has nothing but loopback, with an Avahi daemon running in it (scripts/avahi-namespace,
// which ctest runs this executable through).
TEST(ServiceAdvertiser, AnnouncesInALoopbackOnlyNamespace) {
    if (qEnvironmentVariableIsEmpty("VESSAMOOR_AVAHI_NAMESPACE")) {
        const auto reason = qEnvironmentVariable("VESSAMOOR_AVAHI_SKIP_REASON",
            QStringLiteral("not run through scripts/avahi-namespace"));
        GTEST_SKIP() << "needs a loopback-only network namespace with an Avahi daemon: "
                     << reason.toStdString();
    }
    const auto interfaces = QNetworkInterface::allInterfaces();
    ASSERT_TRUE(std::all_of(interfaces.begin(), interfaces.end(),
        [](const QNetworkInterface& interface) {
            return interface.flags().testFlag(QNetworkInterface::IsLoopBack);
        }))
        << "announced only where nothing but loopback hears it";

    ServiceAdvertiser advertiser(QStringLiteral("Test"), QStringLiteral("_vessamoor._tcp"), 4242);
    EXPECT_TRUE(QTest::qWaitFor([&] { return advertiser.isEstablished(); }, 60000));
    EXPECT_TRUE(advertiser.isDaemonReachable());
}

} // namespace
