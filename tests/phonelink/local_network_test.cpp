#include <gtest/gtest.h>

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
    EXPECT_FALSE(PeerFilter::isServed(QHostAddress(), subnets));
}

TEST(PeerFilter, ADevicesNetworkIsItsIPv4Slash24OrIPv6Slash64) {
    struct Case {
        const char* address;
        const char* network;
    };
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

} // namespace
