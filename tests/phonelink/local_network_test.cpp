/*
 * Checks which peer addresses the link serves and which network each one counts in.
 * PeerFilter::isServed gets fixed subnets and a table of addresses, and PeerFilter::network maps
 * each address to its /24 or /64. LocalSubnets is watched inside a network namespace of the test's
 * own while an address is added to loopback and then removed. That test runs twice: the starting
 * process only launches the rerun, and the rerun inside the namespace does the checks.
 */
#include <gtest/gtest.h>

#include "network_namespace.h"
#include "phonelink/local_subnets.h"
#include "phonelink/peer_filter.h"

namespace {

TEST(PeerFilter, ServesOnlyThisMachineLinkLocalAndAttachedSubnets) {
    const QList<PeerFilter::Subnet> subnets{
        {QHostAddress("192.168.1.20"), 24}, {QHostAddress("fd00::1"), 64}};
    struct Case {
        const char* address;
        bool served;
    };
    const QList<Case> cases{
        {"127.0.0.1", true},
        {"::1", true},
        {"::ffff:127.0.0.1", true},
        {"169.254.3.4", true},
        {"fe80::1234", true},
        {"192.168.1.77", true},
        {"::ffff:192.168.1.77", true},
        {"fd00::abcd", true},
        {"192.168.2.77", false},
        {"8.8.8.8", false},
        {"2001:db8::1", false},
    };
    for (const auto& test : cases)
        EXPECT_EQ(PeerFilter::isServed(QHostAddress(test.address), subnets), test.served)
            << test.address;
    // A null address is never served, even with subnets given.
    EXPECT_FALSE(PeerFilter::isServed(QHostAddress(), subnets));
}

TEST(PeerFilter, ADevicesNetworkIsItsIPv4Slash24OrIPv6Slash64) {
    struct Case {
        const char* address;
        const char* network;
    };
    // A mapped address yields its IPv4 network. A link-local one keeps its scope after the
    // address, so fe80::1234:5678%lo becomes fe80::%lo/64.
    const QList<Case> cases{
        {"192.168.1.77", "192.168.1.0/24"},
        {"::ffff:192.168.1.77", "192.168.1.0/24"},
        {"fd00::1", "fd00::/64"},
        {"fd00::ffff:ffff:ffff:ffff", "fd00::/64"},
        {"fd00:0:0:1::1", "fd00:0:0:1::/64"},
        {"fe80::1234:5678%lo", "fe80::%lo/64"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(PeerFilter::network(QHostAddress(test.address)), test.network) << test.address;
}

// The subnets are read once and again only when the computer's addresses change, as soon as
// they have changed.
TEST(LocalSubnets, FollowTheComputersAddressesAsTheyChange) {
    const auto where = NetworkNamespace::enter();
    // The outer process has already rerun this test inside the namespace and reported the result,
    // so it stops here.
    if (where == NetworkNamespace::Where::ranTheTestInside)
        return;
    if (where == NetworkNamespace::Where::unavailable)
        GTEST_SKIP() << "this machine allows no network namespace of the test's own";
    // A fresh network namespace starts with loopback down, and an address can only be added to lo
    // once it is up.
    ASSERT_TRUE(NetworkNamespace::ip("link set lo up\n"));
    const QHostAddress peer("fd00::77");
    LocalSubnets subnets;
    // Before fd00::1/64 is on lo, fd00::77 lies in no attached subnet.
    EXPECT_FALSE(PeerFilter::isServed(peer, subnets.current()));
    ASSERT_TRUE(NetworkNamespace::ip("addr add fd00::1/64 dev lo\n"));
    // The first read after the change must already see the new address; the second, with nothing
    // changed, must keep it.
    EXPECT_TRUE(PeerFilter::isServed(peer, subnets.current()));
    EXPECT_TRUE(PeerFilter::isServed(peer, subnets.current()));
    ASSERT_TRUE(NetworkNamespace::ip("addr del fd00::1/64 dev lo\n"));
    // Removing the address takes fd00::77 back out at the very next call.
    EXPECT_FALSE(PeerFilter::isServed(peer, subnets.current()));
}

} // namespace
