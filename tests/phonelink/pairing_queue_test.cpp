#include <gtest/gtest.h>

#include <functional>

#include <QHostAddress>

#include "phonelink/pairing_queue.h"
#include "phonelink/peer_filter.h"
#include "pairing_simulation.h"
#include <iostream>

namespace {

using namespace std::chrono_literals;
using Clock = PairingQueue::Clock;
using Turn = PairingQueue::Turn;
using Answer = PairingQueue::Answer;

PairingQueue::Outcome ask(PairingQueue& queue, const QString& peer, Clock::time_point now) {
    return queue.ask(peer, PeerFilter::network(QHostAddress(peer)), now);
}

QString in24(const char* network, int host) {
    return QStringLiteral("%1.%2").arg(QLatin1String(network)).arg(host);
}

// Devices that ask again from fixed addresses, 3 s after each answer, each on its own offset.
std::function<void(PairingSimulation&)> reAskers(QStringList addresses) {
    return [addresses](PairingSimulation& simulation) {
        for (int i = 0; i < addresses.size(); ++i)
            simulation.reAsker(addresses[i], 370ms * i, 3s);
    };
}

std::function<void(PairingSimulation&)> rotating(
    std::function<QString(int request)> address, double perSecond) {
    return [address, perSecond](PairingSimulation& simulation) {
        simulation.rotator(address, perSecond, 0s);
    };
}

QString inThreeNetworks(int request) {
    const char* networks[] = {"127.0.1", "127.0.2", "127.0.3"};
    return in24(networks[request % 3], 100 + request / 3 % 156);
}

// Whether nobody answers or the user refuses each question, the phone is asked about within the
// goal, and no other peer is asked about twice before it.
TEST(PairingQueue, ThePhoneIsAskedAboutWithinItsGoalWhateverDevicesAsk) {
    struct Case {
        const char* name;
        QString phone;
        std::function<void(PairingSimulation&)> devices;
        int mostQuestions; // until the one about the phone, that one included
        PairingSimulation::Clock::duration phoneFirst = 10s;
    };
    QStringList eightFixed;
    for (int i = 0; i < 8; ++i)
        eightFixed.append(in24("127.0.0", 100 + i));
    QStringList sixteenFixed;
    for (int i = 0; i < 16; ++i)
        sixteenFixed.append(in24("127.0.0", 100 + i));
    QStringList poolElsewhere;
    for (int i = 0; i < 20; ++i)
        poolElsewhere.append(in24("127.0.5", 100 + i));
    const QList<Case> cases{
        {"one fixed address asking again", "127.0.0.9", reAskers({"127.0.0.100"}), 2},
        {"two fixed addresses of the phone's /24", "127.0.0.9",
            reAskers({"127.0.0.100", "127.0.0.101"}), 3},
        {"three fixed addresses of the phone's /24", "127.0.0.9",
            reAskers({"127.0.0.100", "127.0.0.101", "127.0.0.102"}), 4},
        {"eight fixed addresses of the phone's /24", "127.0.0.9", reAskers(eightFixed), 9},
        {"sixteen fixed addresses asking just after the phone", "127.0.0.9",
            reAskers(sixteenFixed), 17, 0s},
        {"a dual-stack device asking again", "192.168.77.9",
            reAskers({"192.168.77.100", "fd77::64", "fe80::64%eth0"}), 4},
        {"one address asking again in each of three networks, the phone in a fourth",
            "127.0.0.9", reAskers({"127.0.1.100", "127.0.2.100", "127.0.3.100"}), 4},
        {"twenty addresses of another network asking again", "127.0.0.9",
            reAskers(poolElsewhere), 21},
        {"rotating in the phone's /24 at 20 a second", "127.0.0.9",
            rotating([](int i) { return in24("127.0.0", 100 + i % 156); }, 20), 2},
        {"rotating in the phone's /24 at 300 a second", "127.0.0.9",
            rotating([](int i) { return in24("127.0.0", 100 + i % 156); }, 300), 2},
        {"rotating in the phone's /24 at 4 a second", "127.0.0.9",
            rotating([](int i) { return in24("127.0.0", 100 + i % 156); }, 4), 2},
        {"rotating in three other networks at 20 a second", "127.0.0.9",
            rotating(inThreeNetworks, 20), 2},
        {"rotating in three other networks at 300 a second", "127.0.0.9",
            rotating(inThreeNetworks, 300), 2},
        {"rotating over the phone's /24, its link-local and its global /64 (dual stack)",
            "192.168.1.9",
            rotating(
                [](int i) {
                    const auto host = 100 + i / 3 % 156;
                    return i % 3 == 0 ? in24("192.168.1", host)
                        : i % 3 == 1  ? QStringLiteral("fe80::%1%eth0").arg(host, 0, 16)
                                      : QStringLiteral("fd00::%1").arg(host, 0, 16);
                },
                300),
            2},
        {"a new address for every request in the phone's IPv6 /64", "fd00::9",
            rotating([](int i) { return QStringLiteral("fd00::1:%1").arg(i, 0, 16); }, 300), 2},
    };
    for (const auto& item : cases) {
        for (const auto user : {PairingSimulation::User::away, PairingSimulation::User::refusing}) {
            SCOPED_TRACE(item.name);
            SCOPED_TRACE(user == PairingSimulation::User::away ? "nobody answering"
                                                               : "the user refusing each");
            PairingSimulation simulation;
            item.devices(simulation);
            const auto result = simulation.run(item.phone, item.phoneFirst, user);
            EXPECT_GE(result.questionsUntilThePhone, 1);
            EXPECT_LE(result.questionsUntilThePhone, item.mostQuestions);
            for (auto asked = result.askedBeforeThePhone.cbegin();
                 asked != result.askedBeforeThePhone.cend(); ++asked)
                EXPECT_LE(asked.value(), 1) << asked.key().toStdString();
            std::cout << item.name << " / " << int(user) << ": " << result.questionsUntilThePhone << std::endl;
        }
    }
}

TEST(PairingQueue, OnlyTheUsersRefusalHoldsBackThatPeer) {
    PairingQueue queue;
    const auto start = Clock::now();
    const auto turn
        = [&](const char* peer, Clock::time_point at) { return ask(queue, peer, at).turn; };
    EXPECT_EQ(turn("10.0.0.1", start), Turn::now);
    EXPECT_EQ(turn("10.0.0.1", start), Turn::later); // keeps its place
    // The phone left, or nobody answered: anyone may ask at once.
    EXPECT_FALSE(queue.close(Answer::withdrawn, start));
    EXPECT_EQ(turn("10.0.0.1", start), Turn::now);
    EXPECT_FALSE(queue.close(Answer::refused, start));
    EXPECT_EQ(turn("10.0.0.1", start + 29s), Turn::refused);
    EXPECT_EQ(turn("10.0.0.2", start), Turn::now);
    EXPECT_EQ(turn("10.0.0.1", start + 30s), Turn::later);
    // A waiting peer that leaves is not asked about.
    EXPECT_EQ(turn("10.0.0.3", start + 30s), Turn::later);
    queue.leave("10.0.0.1", start + 30s);
    EXPECT_EQ(queue.close(Answer::allowed, start + 30s), "10.0.0.3");
}

TEST(PairingQueue, WhenTheLineIsFullANewcomerTakesOnlyAPlaceThatComesAfterIt) {
    const auto start = Clock::now();
    PairingQueue queue;
    EXPECT_EQ(ask(queue, "10.0.0.10", start).turn, Turn::now);
    for (int i = 11; i < 10 + PairingQueue::kMostPlaces; ++i)
        EXPECT_EQ(ask(queue, QStringLiteral("10.0.2.%1").arg(i), start).turn, Turn::later);
    // Another address of that network, asking for the first time, comes last.
    EXPECT_EQ(ask(queue, "10.0.2.30", start).turn, Turn::refused);
    // A phone alone in its network comes before the addresses of a network many ask from.
    const auto alone = ask(queue, "10.0.1.9", start);
    EXPECT_EQ(alone.turn, Turn::later);
    EXPECT_EQ(alone.displaced, "10.0.2.17"); // the last to come
    // Sent away, a peer that asks again a few seconds later comes before those that asked once.
    EXPECT_EQ(ask(queue, "10.0.2.17", start + 1s).turn, Turn::refused); // too soon
    EXPECT_EQ(ask(queue, "10.0.2.30", start + 3s).displaced, "10.0.2.16");
    EXPECT_EQ(ask(queue, "10.0.2.17", start + 20s).turn, Turn::refused); // too late
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.2.30");
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.1.9");
    // Then the peers that waited longest, one that was asked about before after them.
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.2.11");
    EXPECT_EQ(ask(queue, "10.0.0.10", start + 61s).turn, Turn::later);
    for (int i = 12; i <= 15; ++i)
        EXPECT_EQ(queue.close(Answer::withdrawn, start + 120s), QStringLiteral("10.0.2.%1").arg(i));
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 120s), "10.0.0.10");
}

TEST(PairingQueue, NetworksTakeTurnsTheOneAskedAboutLongestAgoFirst) {
    const auto start = Clock::now();
    PairingQueue queue;
    for (const char* peer : {"10.0.1.1", "10.0.1.2", "10.0.1.3", "10.0.2.1", "10.0.2.2"})
        ask(queue, peer, start);
    EXPECT_EQ(queue.close(Answer::withdrawn, start), "10.0.2.1");
    EXPECT_EQ(queue.close(Answer::withdrawn, start), "10.0.1.2");
    EXPECT_EQ(queue.close(Answer::withdrawn, start), "10.0.2.2");
    EXPECT_EQ(queue.close(Answer::withdrawn, start), "10.0.1.3");
}

TEST(RecentAskers, StayBoundedAndForgetThePhoneOnlyPastTheBoundOfItsNetwork) {
    const auto start = Clock::now();
    const QString phone = QStringLiteral("fd00::9");
    const QString home = QStringLiteral("fd00::/64");
    {
        // New addresses without end in sixteen other networks.
        RecentAskers askers;
        askers.ask(phone, home, start);
        askers.sendAway(phone, start);
        for (int i = 0; i < 100'000; ++i) {
            askers.ask(QStringLiteral("fd00:0:0:%1::%2").arg(1 + i % 16, 0, 16).arg(i, 0, 16),
                QStringLiteral("fd00:0:0:%1::/64").arg(1 + i % 16, 0, 16), start + 1ms * i);
        }
        EXPECT_EQ(askers.size(), RecentAskers::kMost);
        EXPECT_EQ(askers.ask(phone, home, start + 100s).sentAway, start);
        // What was asked five minutes ago is forgotten.
        EXPECT_FALSE(askers.ask(phone, home, start + 100s + RecentAskers::kKept).sentAway);
    }
    {
        RecentAskers askers;
        askers.ask(phone, home, start);
        askers.sendAway(phone, start);
        for (int i = 0; i < RecentAskers::kMostPerNetwork - 1; ++i)
            askers.ask(QStringLiteral("fd00::1:%1").arg(i, 0, 16), home, start + 1s);
        EXPECT_EQ(askers.ask(phone, home, start + 2s).sentAway, start);
        for (int i = 0; i < RecentAskers::kMostPerNetwork; ++i)
            askers.ask(QStringLiteral("fd00::2:%1").arg(i, 0, 16), home, start + 3s);
        EXPECT_EQ(askers.askersIn(home), RecentAskers::kMostPerNetwork);
        EXPECT_FALSE(askers.ask(phone, home, start + 4s).sentAway);
    }
}

} // namespace
