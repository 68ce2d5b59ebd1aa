#include <gtest/gtest.h>

#include <functional>

#include <QHostAddress>

#include "pairing_simulation.h"
#include "phonelink/pairing_queue.h"
#include "phonelink/peer_filter.h"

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
            simulation.reAsker(addresses[i], 370ms * i, {3s});
    };
}

std::function<void(PairingSimulation&)> rotating(
    std::function<QString(int request)> address, double perSecond) {
    return [address, perSecond](
               PairingSimulation& simulation) { simulation.rotator(address, perSecond, 0s); };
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
        {"sixteen fixed addresses asking just after the phone", "127.0.0.9", reAskers(sixteenFixed),
            17, 0s},
        {"sixteen fixed addresses asking just after the phone, and rotating at 300 a second",
            "127.0.0.9",
            [&sixteenFixed](PairingSimulation& simulation) {
                reAskers(sixteenFixed)(simulation);
                simulation.rotator([](int i) { return in24("127.0.0", 120 + i % 136); }, 300, 1s);
            },
            16 + PairingQueue::kMostPlaces + 1, 0s},
        {"eight fixed addresses coming back five minutes after each question, and rotating",
            "127.0.0.9",
            [&eightFixed](PairingSimulation& simulation) {
                simulation.reAsker("127.0.0.99", 0s, {3s});
                for (int i = 0; i < eightFixed.size(); ++i)
                    simulation.reAsker(eightFixed[i], 1s + 370ms * i, {3s, {}, 5min + 1s});
                simulation.rotator([](int i) { return in24("127.0.0", 120 + i % 136); }, 300, 1s);
            },
            9 + PairingQueue::kMostPlaces + 1, 200ms},
        {"eight fixed addresses holding the line before the phone, and rotating at 300 a second",
            "127.0.0.9",
            [&eightFixed](PairingSimulation& simulation) {
                reAskers(eightFixed)(simulation);
                simulation.rotator([](int i) { return in24("127.0.0", 120 + i % 136); }, 300, 5s);
            },
            9},
        {"a dual-stack device asking again", "192.168.77.9",
            reAskers({"192.168.77.100", "fd77::64", "fe80::64%eth0"}), 4},
        {"one address asking again in each of three networks, the phone in a fourth", "127.0.0.9",
            reAskers({"127.0.1.100", "127.0.2.100", "127.0.3.100"}), 4},
        {"twenty addresses of another network asking again", "127.0.0.9", reAskers(poolElsewhere),
            21},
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
        {"a new address for every request in the phone's IPv6 /64 at 600 a second", "fd00::9",
            rotating([](int i) { return QStringLiteral("fd00::1:%1").arg(i, 0, 16); }, 600), 2},
        {"a new network for every request, slowly, and an address in the phone's /24", "127.0.0.9",
            [](PairingSimulation& simulation) {
                simulation.rotator(
                    [](int i) { return QStringLiteral("127.1.%1.100").arg(i); }, 0.05, 0s);
                simulation.reAsker("127.0.0.100", 0s, {3s});
            },
            3},
        {"eight addresses of the phone's /24 leaving their places and coming back", "127.0.0.9",
            [&eightFixed](PairingSimulation& simulation) {
                for (int i = 0; i < eightFixed.size(); ++i)
                    simulation.reAsker(eightFixed[i], 370ms * i, {3s, 1s});
            },
            9},
        // Twenty phones, to the line: each may be asked about once first.
        {"rotating over 20 addresses of the phone's /24 at the phone's pace", "127.0.0.9",
            rotating([](int i) { return in24("127.0.0", 100 + i % 20); }, 20.0 / 3), 21},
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
    queue.leave("10.0.0.1");
    EXPECT_EQ(queue.close(Answer::allowed, start + 30s), "10.0.0.3");
}

// The line of eight full of peers that asked once; newcomers that find no room ask again.
TEST(PairingQueue, APeerThatFoundNoRoomAndAskedAgainAFewSecondsLaterComesBeforeTheWaitingOnes) {
    const auto start = Clock::now();
    PairingQueue queue;
    EXPECT_EQ(ask(queue, "10.0.2.10", start).turn, Turn::now);
    for (int i = 11; i < 10 + PairingQueue::kMostPlaces; ++i)
        EXPECT_EQ(ask(queue, QStringLiteral("10.0.2.%1").arg(i), start).turn, Turn::later);
    EXPECT_EQ(ask(queue, "10.0.1.9", start).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.2.30", start + 1s).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.2.31", start + 1s).turn, Turn::refused);
    // Too soon, then too late: each starts over, still after those waiting.
    EXPECT_EQ(ask(queue, "10.0.2.30", start + 2s).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.2.31", start + 8s).turn, Turn::refused);
    // A few seconds later: before those waiting, in the order of their first requests.
    const auto phone = ask(queue, "10.0.1.9", start + 3s);
    EXPECT_EQ(phone.turn, Turn::later);
    EXPECT_EQ(phone.displaced, "10.0.2.17"); // the last to come
    EXPECT_EQ(ask(queue, "10.0.2.30", start + 5s).displaced, "10.0.2.16");
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.1.9");
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.2.30");
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.2.11");
    // A peer the user was asked about comes after those the user was not, however it asks.
    EXPECT_EQ(ask(queue, "10.0.2.10", start + 61s).turn, Turn::later);
    EXPECT_EQ(ask(queue, "10.0.2.40", start + 61s).turn, Turn::later);
    EXPECT_EQ(ask(queue, "10.0.2.41", start + 61s).turn, Turn::later);
    EXPECT_EQ(ask(queue, "10.0.1.9", start + 61s).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.1.9", start + 64s).turn, Turn::refused);
    for (const char* next :
        {"10.0.2.12", "10.0.2.13", "10.0.2.14", "10.0.2.15", "10.0.2.40", "10.0.2.41", "10.0.2.10"})
        EXPECT_EQ(queue.close(Answer::withdrawn, start + 120s), next);
}

// However a peer that held a place comes back, even asking again a few seconds after finding no
// room, it comes after those that stayed.
TEST(PairingQueue, APeerThatWaitsNeverComesAfterOneThatLeftAndCameBack) {
    const auto start = Clock::now();
    PairingQueue queue;
    EXPECT_EQ(ask(queue, "10.0.0.1", start).turn, Turn::now);
    EXPECT_EQ(ask(queue, "10.0.0.2", start + 1s).turn, Turn::later);
    EXPECT_EQ(ask(queue, "10.0.0.3", start + 2s).turn, Turn::later);
    // The first to wait leaves and comes back: it is now after the one that stayed.
    queue.leave("10.0.0.2");
    EXPECT_EQ(ask(queue, "10.0.0.2", start + 5s).turn, Turn::later);
    for (int i = 10; i < 15; ++i)
        EXPECT_EQ(ask(queue, QStringLiteral("10.0.1.%1").arg(i), start + 6s).turn, Turn::later);
    // A phone that found no room asks again and takes the last place; the peer that lost it,
    // asking again as the phone did, does not get back before anyone who stayed.
    EXPECT_EQ(ask(queue, "10.0.1.99", start + 7s).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.1.99", start + 10s).displaced, "10.0.1.14");
    EXPECT_EQ(ask(queue, "10.0.1.14", start + 13s).turn, Turn::refused);
    EXPECT_EQ(ask(queue, "10.0.1.14", start + 16s).turn, Turn::refused);
    for (const char* next :
        {"10.0.1.99", "10.0.0.3", "10.0.0.2", "10.0.1.10", "10.0.1.11", "10.0.1.12", "10.0.1.13"})
        EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), next);
}

// A phone that found no room asks again 3 s later: is it still known to be asking on?
bool asksOn(RecentAskers& askers, const QString& phone, const QString& network,
    Clock::time_point turnedAway, const std::function<void()>& meanwhile) {
    askers.ask(phone, network, turnedAway);
    askers.turnAway(phone, turnedAway);
    meanwhile();
    const bool steady = askers.ask(phone, network, turnedAway + 3s).steady;
    askers.turnAway(phone, turnedAway + 3s);
    return steady;
}

TEST(RecentAskers, StayBoundedAndForgetWhatTheUserWasAskedAboutLast) {
    const auto start = Clock::now();
    const QString home = QStringLiteral("fd00::/64");
    int made = 0;
    const auto newAddresses = [&](RecentAskers& askers, int count, int networks) {
        for (const int end = made + count; made < end; ++made) {
            const auto subnet = networks > 1 ? 1 + made % networks : 0;
            askers.ask(QStringLiteral("fd00:0:0:%1::1:%2").arg(subnet, 0, 16).arg(made, 0, 16),
                subnet == 0 ? home : QStringLiteral("fd00:0:0:%1::/64").arg(subnet, 0, 16),
                start + 1s);
        }
    };
    // The user was asked about fd00::8 once.
    const auto askedAbout = [&](RecentAskers& askers) {
        askers.ask("fd00::8", home, start);
        askers.prompt("fd00::8", home, start);
    };
    RecentAskers askers;
    askedAbout(askers);
    // New addresses without end in sixteen other networks forget nothing of the phone's network.
    EXPECT_TRUE(asksOn(askers, "fd00::9", home, start, [&] { newAddresses(askers, 100'000, 16); }));
    EXPECT_EQ(askers.size(), RecentAskers::kMost);
    askers = {};
    askedAbout(askers);
    // In its own network, more new addresses than it keeps between two of the phone's requests
    // forget that the phone asked, but never how often the user was asked about an address.
    EXPECT_TRUE(asksOn(askers, "fd00::9", home, start + 10s,
        [&] { newAddresses(askers, RecentAskers::kMostPerNetwork - 3, 1); }));
    EXPECT_FALSE(asksOn(askers, "fd00::9", home, start + 20s,
        [&] { newAddresses(askers, RecentAskers::kMostPerNetwork, 1); }));
    EXPECT_EQ(askers.ask("fd00::8", home, start + 30s).prompts, 1);
    // Coming back after a long while: asking starts afresh, the questions it had stay.
    askers.ask("fd00::8", home, start + 40s); // it holds a place, then leaves
    EXPECT_FALSE(asksOn(askers, "fd00::8", home, start + 50s, [] {}));
    const auto later = start + 60s + RecentAskers::kForgotten;
    EXPECT_TRUE(asksOn(askers, "fd00::8", home, later, [] {}));
    EXPECT_EQ(askers.ask("fd00::8", home, later + 4s).prompts, 1);
}

} // namespace
