#include <gtest/gtest.h>

#include <functional>

#include <QHostAddress>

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

struct Attack {
    const char* name;
    QString phone;
    std::function<QString(int request)> device; // the address of the device's nth request
    int requestsPerSecond;
};

enum class User { away, refusingTheDeviceAtOnce };

// In steps of 10 ms: the device asks from its next addresses at its pace, holding each request
// that gets a place until it is answered; 10 s into the attack the user's phone asks and, sent
// away, asks again 3 s later. The user is away (each question is withdrawn after its minute) or
// refuses each of the device's questions after 5 s. Returns how many questions the user saw from
// the phone's first request to the one about the phone, that one included; 0 if none was.
int questionsUntilThePhone(const Attack& attack, User user) {
    PairingQueue queue;
    const auto start = Clock::time_point() + 1h;
    const auto phoneStarts = start + 10s;
    std::optional<Clock::time_point> phoneAsks = phoneStarts;
    std::optional<QString> asked;
    Clock::time_point askedSince;
    int questions = 0;
    int request = 0;
    for (auto now = start; now < start + 1h; now += 10ms) {
        const auto keepTrack = [&](const PairingQueue::Outcome& outcome) {
            if (outcome.displaced == attack.phone)
                phoneAsks = now + 3s;
        };
        while (request < (now - start) * attack.requestsPerSecond / 1s)
            keepTrack(ask(queue, attack.device(request++), now));
        if (phoneAsks && now >= *phoneAsks) {
            const auto outcome = ask(queue, attack.phone, now);
            keepTrack(outcome);
            phoneAsks = outcome.turn == Turn::refused ? std::optional(now + 3s) : std::nullopt;
        }
        if (asked) {
            const bool refused = user == User::refusingTheDeviceAtOnce && now - askedSince >= 5s;
            if (refused || now - askedSince >= 60s)
                queue.close(refused ? Answer::refused : Answer::withdrawn, now);
        }
        if (queue.asked() != asked) {
            asked = queue.asked();
            askedSince = now;
            questions += asked && now >= phoneStarts;
            if (asked == attack.phone)
                return questions;
        }
    }
    return 0;
}

// A device comes back to an address of its own at once, after a long while, or never; the goal,
// in questions the user sees until the one about the phone, is at most two.
TEST(PairingQueue, ThePhoneIsAskedAboutWithinTwoQuestionsWhateverAddressesADeviceAsksFrom) {
    const auto in24 = [](const char* network, int host) {
        return QStringLiteral("%1.%2").arg(QLatin1String(network)).arg(host);
    };
    const QList<Attack> attacks{
        {"one device rotating addresses in the phone's /24", QStringLiteral("127.0.0.9"),
            [&](int i) { return in24("127.0.0", 100 + i % 156); }, 300},
        {"the same, slowly", QStringLiteral("127.0.0.9"),
            [&](int i) { return in24("127.0.0", 100 + i % 156); }, 4},
        {"one device in three networks, the phone in a fourth", QStringLiteral("127.0.0.9"),
            [&](int i) {
                return in24(i % 3 == 0 ? "127.0.1"
                        : i % 3 == 1   ? "127.0.2"
                                       : "127.0.3",
                    100 + i / 3 % 156);
            },
            300},
        {"one device in the phone's /24, its link-local and its global /64 (dual stack)",
            QStringLiteral("192.168.1.9"),
            [&](int i) {
                const auto host = 100 + i / 3 % 156;
                return i % 3 == 0 ? in24("192.168.1", host)
                    : i % 3 == 1  ? QStringLiteral("fe80::%1%eth0").arg(host, 0, 16)
                                  : QStringLiteral("fd00::%1").arg(host, 0, 16);
            },
            300},
        {"a new address for every request in the phone's IPv6 /64", QStringLiteral("fd00::9"),
            [](int i) { return QStringLiteral("fd00::1:%1").arg(i, 0, 16); }, 300},
    };
    for (const auto& attack : attacks) {
        for (const auto user : {User::away, User::refusingTheDeviceAtOnce}) {
            SCOPED_TRACE(attack.name);
            SCOPED_TRACE(user == User::away ? "the user away" : "the user refusing the device");
            const auto questions = questionsUntilThePhone(attack, user);
            EXPECT_GE(questions, 1);
            EXPECT_LE(questions, 2);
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
