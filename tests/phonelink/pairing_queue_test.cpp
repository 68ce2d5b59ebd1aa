#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "pairing_simulation.h"
#include "phonelink/pairing_queue.h"
#include "process_memory.h"

namespace {

using namespace std::chrono_literals;
using Clock = PairingQueue::Clock;
using Turn = PairingQueue::Turn;
using Answer = PairingQueue::Answer;
using Phone = PairingSimulation::Phone;
using Devices = std::function<void(PairingSimulation&)>;

PairingQueue::Outcome ask(PairingQueue& queue, const QString& peer, Clock::time_point now) {
    return queue.ask(peer, now);
}

QString in24(const char* network, int host) {
    return QStringLiteral("%1.%2").arg(QLatin1String(network)).arg(host);
}

// Hosts of an IPv4 /24 ("127.0.0") or of an IPv6 /64 ("fd00::", or "fe80::" on eth0).
QStringList hosts(const char* network, int first, int count) {
    const QLatin1String prefix(network);
    const auto scope = prefix == QLatin1String("fe80::") ? QStringLiteral("%eth0") : QString();
    QStringList addresses;
    for (int host = first; host < first + count; ++host) {
        addresses.append(prefix.endsWith(u':') ? prefix + QString::number(host, 16) + scope
                                               : in24(network, host));
    }
    return addresses;
}

// Devices that ask from fixed addresses, the first `from` into the run and each next one 370 ms
// later.
Devices fixed(
    QStringList addresses, Clock::duration from = 0s, PairingSimulation::Pace pace = {3s}) {
    return [addresses, from, pace](PairingSimulation& simulation) {
        for (int i = 0; i < addresses.size(); ++i)
            simulation.reAsker(addresses[i], from + 370ms * i, pace);
    };
}

Devices rotating(
    std::function<QString(int request)> address, double perSecond, Clock::duration from = 0s) {
    return [address, perSecond, from](
               PairingSimulation& simulation) { simulation.rotator(address, perSecond, from); };
}

// Address after address of the given pool, over and over.
std::function<QString(int)> cycling(const char* network, int firstHost, int count) {
    return [network, firstHost, count](int i) { return in24(network, firstHost + i % count); };
}

QString inThreeNetworks(int request) {
    const char* networks[] = {"127.0.1", "127.0.2", "127.0.3"};
    return in24(networks[request % 3], 100 + request / 3 % 156);
}

// Over the same hosts of 192.168.1.0/24, its link-local and its global /64.
std::function<QString(int)> dualStack(int firstHost, int count) {
    return [firstHost, count](int i) {
        const auto host = firstHost + i / 3 % count;
        return i % 3 == 0 ? in24("192.168.1", host)
            : i % 3 == 1  ? QStringLiteral("fe80::%1%eth0").arg(host, 0, 16)
                          : QStringLiteral("fd00::%1").arg(host, 0, 16);
    };
}

// In the phone's IPv6 /64: a new address for every request, or over and over `count` of them.
std::function<QString(int)> in64(std::optional<int> count = std::nullopt) {
    return
        [count](int i) { return QStringLiteral("fd00::1:%1").arg(count ? i % *count : i, 0, 16); };
}

// The same in the link-local fe80::/64 on eth0.
std::function<QString(int)> inLinkLocal64(std::optional<int> count = std::nullopt) {
    return [count](int i) {
        return QStringLiteral("fe80::1:%1%eth0").arg(count ? i % *count : i, 0, 16);
    };
}

// Over `count` addresses spread across 256 networks, one network after another: the /24s of
// link-local 169.254/16, or IPv6 /64s.
std::function<QString(int)> linkLocal24s(int count) {
    return [count](int i) {
        const int n = i % count;
        return QStringLiteral("169.254.%1.%2").arg(n % 256).arg(1 + n / 256);
    };
}

std::function<QString(int)> other64s(int count) {
    return [count](int i) {
        const int n = i % count;
        return QStringLiteral("fd01:0:0:%1::%2").arg(n % 256, 0, 16).arg(1 + n / 256, 0, 16);
    };
}

// The phone, asking 2 s into the run, finds a place behind six addresses that were asking
// before it. Two more began before it and were away from the places they found, as they are for
// 3 s after each second in one: back once devices have begun asking after the phone, 3 s into the
// run, they fill the line and push the phone out.
Phone amongEight(const QString& address) {
    return {.address = address, .first = 2s};
}

Devices eightBefore(const char* network) {
    return [network](PairingSimulation& simulation) {
        fixed(hosts(network, 230, 6))(simulation);
        fixed(hosts(network, 240, 2), 200ms, {3s, 1s})(simulation);
    };
}

struct Case {
    std::string name;
    Phone phone;
    QList<Devices> devices;
    int mostQuestions; // from the phone's first request to the question awaited, that one included
    bool pushesThePhoneOut = false; // of a place it found, whether or not the user answers
};

// Whether nobody answers or the user refuses each question, the phone is asked about within the
// goal; no address that began asking after it is asked about while it waits, unless it was asked
// about less often; and no address is asked about more often than the phone is.
void expectEachWithinItsGoal(const QList<Case>& cases) {
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        int reached[2] = {};
        int lost[2] = {};
        for (const auto user : {PairingSimulation::User::away, PairingSimulation::User::refusing}) {
            SCOPED_TRACE(user == PairingSimulation::User::away ? "nobody answering"
                                                               : "the user refusing each");
            PairingSimulation simulation;
            for (const auto& devices : item.devices)
                devices(simulation);
            const auto result = simulation.run(item.phone, user, item.mostQuestions);
            reached[int(user)] = result.questionsUntilThePhone;
            lost[int(user)] = result.placesThePhoneLost;
            EXPECT_GE(result.questionsUntilThePhone, 1);
            EXPECT_LE(result.questionsUntilThePhone, item.mostQuestions);
            EXPECT_EQ(result.askedBeforeThePhoneOutOfOrder, QStringList());
            if (item.pushesThePhoneOut) {
                EXPECT_GT(result.placesThePhoneLost, 0);
            }
            const int phoneQuestions = item.phone.firstQuestionUnanswered ? 2 : 1;
            for (auto asked = result.askedBeforeThePhone.cbegin();
                 asked != result.askedBeforeThePhone.cend(); ++asked)
                EXPECT_LE(asked.value(), phoneQuestions) << asked.key().toStdString();
        }
        std::printf("[ measured ] %s: the phone at question %d (its place lost %d times) with "
                    "nobody answering, %d (%d) with the user refusing; goal %d\n",
            item.name.c_str(), reached[0], lost[0], reached[1], lost[1], item.mostQuestions);
    }
}

const Phone kPhone{.address = QStringLiteral("127.0.0.9")};

// Each address already asking when the phone began comes first once, then the phone.
TEST(PairingQueue, AddressesAlreadyAskingWhenThePhoneBeganAreEachAskedAboutOnceBeforeIt) {
    expectEachWithinItsGoal({
        {"one fixed address asking again", kPhone, {fixed({"127.0.0.100"})}, 2},
        {"two fixed addresses of the phone's /24", kPhone, {fixed(hosts("127.0.0", 100, 2))}, 3},
        {"three fixed addresses of the phone's /24", kPhone, {fixed(hosts("127.0.0", 100, 3))}, 4},
        {"eight fixed addresses of the phone's /24", kPhone, {fixed(hosts("127.0.0", 100, 8))}, 9},
        {"a dual-stack device asking again", {.address = QStringLiteral("192.168.77.9")},
            {fixed({"192.168.77.100", "fd77::64", "fe80::64%eth0"})}, 4},
        {"one address asking again in each of three networks, the phone in a fourth", kPhone,
            {fixed({"127.0.1.100", "127.0.2.100", "127.0.3.100"})}, 4},
        {"twenty addresses of another network asking again", kPhone,
            {fixed(hosts("127.0.5", 100, 20))}, 21},
        {"twenty addresses of the phone's /24 asking again 50 s after each answer", kPhone,
            {fixed(hosts("127.0.0", 100, 20), 0s, {50s})}, 21},
        {"rotating over 20 addresses of the phone's /24 at the phone's pace", kPhone,
            {rotating(cycling("127.0.0", 100, 20), 20.0 / 3)}, 21},
        {"eight addresses of the phone's /24 leaving their places and coming back", kPhone,
            {fixed(hosts("127.0.0", 100, 8), 0s, {3s, 1s})}, 9},
        {"a new network for every request, slowly, and an address in the phone's /24", kPhone,
            {rotating([](int i) { return QStringLiteral("127.1.%1.100").arg(i); }, 0.05),
                fixed({"127.0.0.100"})},
            3},
        // 40 of the addresses asked in the 10 s before the phone, and come back within 39 s.
        {"rotating in the phone's /24 at 4 a second", kPhone,
            {rotating(cycling("127.0.0", 100, 156), 4)}, 41},
        // All 156 addresses, of which one was asked about before the phone began.
        {"rotating in the phone's /24 at 20 a second", kPhone,
            {rotating(cycling("127.0.0", 100, 156), 20)}, 157},
        // More addresses than an IPv4 /24 holds, each asked in the 10 s before the phone began.
        {"rotating over 300 link-local addresses at 30 a second", kPhone,
            {rotating(linkLocal24s(300), 30)}, 301},
        {"rotating over 300 addresses of the phone's IPv6 /64 at 30 a second",
            {.address = QStringLiteral("fd00::9")}, {rotating(in64(300), 30)}, 301},
        {"rotating over 300 addresses of the phone's link-local /64 at 30 a second",
            {.address = QStringLiteral("fe80::9%eth0")},
            {rotating(
                [](int i) { return QStringLiteral("fe80::1:%1%eth0").arg(i % 300, 0, 16); }, 30)},
            301},
        {"rotating in the phone's /24 at 300 a second", kPhone,
            {rotating(cycling("127.0.0", 100, 156), 300)}, 157},
        {"eight fixed addresses and, from 5 s, rotating at 300 a second, all before the phone",
            kPhone,
            {fixed(hosts("127.0.0", 100, 8)), rotating(cycling("127.0.0", 120, 136), 300, 5s)},
            8 + 136},
        // 200 of the 468 addresses.
        {"rotating in three other networks at 20 a second", kPhone, {rotating(inThreeNetworks, 20)},
            201},
        // 200 of the 468 addresses again.
        {"rotating over the phone's /24, its link-local and its global /64 (dual stack)",
            {.address = QStringLiteral("192.168.1.9")}, {rotating(dualStack(100, 156), 20)}, 201},
        // A new address asks only once: of those, the ones holding places when the phone began.
        {"a new address for every request in the phone's IPv6 /64 at 500 a second, the phone "
         "asking again every 30 s",
            {.address = QStringLiteral("fd00::9"), .again = 30s}, {rotating(in64(), 500)}, 9},
        {"a new address for every request in the phone's IPv6 /64",
            {.address = QStringLiteral("fd00::9")}, {rotating(in64(), 300)}, 9},
        {"a new address for every request in the phone's IPv6 /64 at 600 a second",
            {.address = QStringLiteral("fd00::9")}, {rotating(in64(), 600)}, 9},
    });
}

// Nothing that began asking after the phone is asked about before it while it waits, whatever the
// device's pace, networks and addresses, whether the phone found a place or was turned away or
// pushed out, asks again every few seconds or every half minute, or asks once and holds its place.
// Goal: the addresses already asking when the phone began, then the phone.
TEST(PairingQueue, NoAddressThatBeganAskingAfterThePhoneIsAskedAboutBeforeIt) {
    const Phone phone64{.address = QStringLiteral("fd00::9")};
    QList<Case> cases{
        {"sixteen fixed addresses asking just after the phone",
            {.address = kPhone.address, .first = 0s}, {fixed(hosts("127.0.0", 100, 16))}, 2},
        {"sixteen fixed addresses asking just after the phone, and rotating at 300 a second",
            {.address = kPhone.address, .first = 0s},
            {fixed(hosts("127.0.0", 100, 16)), rotating(cycling("127.0.0", 120, 136), 300, 1s)}, 2},
        {"eight fixed addresses coming back five minutes after each question, and rotating",
            {.address = kPhone.address, .first = 200ms},
            {fixed({"127.0.0.99"}), fixed(hosts("127.0.0", 100, 8), 1s, {3s, {}, 5min + 1s}),
                rotating(cycling("127.0.0", 120, 136), 300, 1s)},
            2},
        // Having asked once long ago holds no place for later: twenty addresses ask once while
        // another holds the question, leave, and come back five minutes later.
        {"twenty addresses that asked once five minutes before the phone, back just after it",
            {.address = kPhone.address, .first = 5min},
            {fixed({"127.0.0.98"}, 0s, {10min}),
                [](PairingSimulation& simulation) {
                    for (int i = 0; i < 20; ++i) {
                        simulation.reAsker(in24("127.0.0", 120 + i), 100ms * i, {5min + 1s, 1s});
                    }
                },
                fixed({"127.0.0.99"}, 5min - 1s)},
            1},
        // Devices that once pushed such a phone out of its place.
        {"six fixed addresses holding the line and two pushing the phone out, then twenty asking "
         "again every 3 s",
            amongEight(kPhone.address),
            {eightBefore("127.0.0"), fixed(hosts("127.0.0", 120, 20), 3s)}, 8, true},
        {"six fixed addresses holding the line and two pushing the phone out, then cycling 200 of "
         "the phone's /24 at 50 a second",
            amongEight(kPhone.address),
            {eightBefore("127.0.0"), rotating(cycling("127.0.0", 20, 200), 50, 3s)}, 8, true},
        {"six fixed addresses holding the line and two pushing the phone out, then 1,000 of the "
         "phone's /64 at 250 a second",
            amongEight(phone64.address), {eightBefore("fd00::"), rotating(in64(1000), 250, 3s)}, 8,
            true},
        {"six fixed addresses holding the line and two pushing the phone out, then 3,000 of the "
         "phone's /64 at 750 a second",
            amongEight(phone64.address), {eightBefore("fd00::"), rotating(in64(3000), 750, 3s)}, 8,
            true},
        {"twelve fixed addresses holding the line, and rotating in three other networks at 300 a "
         "second, the phone asking again every 10 s",
            {.address = kPhone.address, .again = 10s},
            {fixed(hosts("127.0.0", 100, 12)), rotating(inThreeNetworks, 300, 11s)}, 12},
        {"twelve fixed addresses holding the line, and rotating over the phone's /24, its "
         "link-local and its global /64, the phone asking again every 10 s",
            {.address = QStringLiteral("192.168.1.9"), .again = 10s},
            {fixed(hosts("192.168.1", 100, 12)), rotating(dualStack(120, 136), 300, 11s)}, 12},
    };
    // The line is full of addresses asking before the phone when it first asks: it comes back.
    for (const auto again : {3s, 8s, 10s, 30s}) {
        for (const double perSecond : {20.0, 300.0}) {
            cases.append(
                {"twelve fixed addresses holding the line, and rotating in the phone's /24 "
                 "at " + std::to_string(int(perSecond))
                        + " a second, the phone asking again every " + std::to_string(again.count())
                        + " s",
                    {.address = kPhone.address, .again = again},
                    {fixed(hosts("127.0.0", 100, 12)),
                        rotating(cycling("127.0.0", 120, 136), perSecond, 11s)},
                    12});
        }
    }
    for (const double perSecond : {20.0, 300.0}) {
        cases.append({"three fixed addresses holding the line, and rotating in the phone's /24 at "
                + std::to_string(int(perSecond)) + " a second, the phone asking once",
            {.address = kPhone.address, .again = std::nullopt},
            {fixed(hosts("127.0.0", 100, 3)),
                rotating(cycling("127.0.0", 120, 136), perSecond, 11s)},
            3});
    }
    expectEachWithinItsGoal(cases);
}

// However many addresses begin asking after the phone, in whatever networks, the computer never
// forgets when the phone began while the phone asks again within the minute: every 3 to 30 s,
// after being pushed out, or once, holding its place. A device keeps 150 addresses of the phone's
// /24 asking, more than any other /24 holds, while 36,096 more ask over 256 other networks, or it
// asks from more new addresses of the phone's own IPv6 network than the computer keeps. Goal: the
// addresses already asking when the phone began, then the phone.
TEST(PairingQueue, AddressesThatBeganAfterThePhoneNeverMakeItForgotten) {
    const auto phoneNetwork = rotating(cycling("127.0.0", 50, 150), 50, 11s);
    const auto linkLocal = rotating(linkLocal24s(36'096), 700, 11s);
    const auto twentyBefore = [](const char* network) { return fixed(hosts(network, 20, 20)); };
    QList<Case> cases;
    for (const auto again : {3s, 8s, 10s, 30s}) {
        cases.append({"twenty fixed addresses asking again, then 150 of the phone's /24 and 36,096 "
                      "link-local ones over 256 /24s, the phone asking again every "
                + std::to_string(again.count()) + " s",
            {.address = kPhone.address, .again = again},
            {twentyBefore("127.0.0"), phoneNetwork, linkLocal}, 20});
    }
    cases.append({
        {"twenty fixed addresses asking again, then 150 of the phone's /24 and 36,096 addresses "
         "over 256 IPv6 /64s, the phone asking again every 10 s",
            {.address = kPhone.address, .again = 10s},
            {twentyBefore("127.0.0"), phoneNetwork, rotating(other64s(36'096), 700, 11s)}, 20},
        {"three fixed addresses holding the line, then 150 of the phone's /24 and 36,096 "
         "link-local ones, the phone asking once",
            {.address = kPhone.address, .again = std::nullopt},
            {fixed(hosts("127.0.0", 20, 3)), phoneNetwork, linkLocal}, 3},
        {"six fixed addresses holding the line and two pushing the phone out, then 150 of the "
         "phone's /24 and 36,096 link-local ones",
            amongEight(kPhone.address),
            {eightBefore("127.0.0"), rotating(cycling("127.0.0", 50, 150), 50, 3s),
                rotating(linkLocal24s(36'096), 700, 3s)},
            8, true},
        {"eight fixed addresses holding the line, then a new address for every request in the "
         "phone's IPv6 /64 at 1,000 a second, the phone asking again every 30 s",
            {.address = QStringLiteral("fd00::9"), .again = 30s},
            {fixed(hosts("fd00::", 20, 8)), rotating(in64(), 1000, 11s)}, 8},
        // More new addresses between two of the phone's requests than the computer keeps.
        {"eight fixed addresses holding the line, then a new address for every request in the "
         "phone's IPv6 /64 at 1,300 a second, the phone asking again every 30 s",
            {.address = QStringLiteral("fd00::9"), .again = 30s},
            {fixed(hosts("fd00::", 20, 8)), rotating(in64(), 1300, 11s)}, 8},
        {"eight fixed addresses holding the line, then a new address for every request in the "
         "phone's link-local /64 at 1,000 a second, the phone asking again every 30 s",
            {.address = QStringLiteral("fe80::9%eth0"), .again = 30s},
            {fixed(hosts("fe80::", 20, 8)), rotating(inLinkLocal64(), 1000, 11s)}, 8},
    });
    expectEachWithinItsGoal(cases);
}

// A question about the phone that nobody answered puts it after every address not asked about
// yet. Goal: the two of the three asking before it not yet asked about when it began, the phone,
// the twenty that began after it and the three again, then the phone.
TEST(PairingQueue, AfterAQuestionNobodyAnsweredAddressesAskedAboutLessOftenComeFirst) {
    expectEachWithinItsGoal({
        {"three fixed addresses holding the line, and rotating over twenty of the phone's /24",
            {.address = kPhone.address, .firstQuestionUnanswered = true},
            {fixed(hosts("127.0.0", 100, 3)), rotating(cycling("127.0.0", 120, 20), 20, 11s)},
            2 + 1 + 20 + 3 + 1},
    });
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

// Eight addresses asking before the phone fill the line; devices begin asking after it. The
// phone keeps where it stands through finding no room, losing its place and leaving, coming back
// up to half a minute later each time.
TEST(PairingQueue, ThePhoneKeepsItsStandingThroughNoRoomLosingItsPlaceAndLeaving) {
    const auto start = Clock::now();
    PairingQueue queue;
    const auto askAt
        = [&](const char* peer, Clock::duration at) { return ask(queue, peer, start + at); };
    const QString phone = QStringLiteral("10.0.1.9");
    EXPECT_EQ(askAt("10.0.2.10", 0s).turn, Turn::now);
    for (int i = 11; i < 10 + PairingQueue::kMostPlaces; ++i)
        EXPECT_EQ(ask(queue, QStringLiteral("10.0.2.%1").arg(i), start).turn, Turn::later);
    EXPECT_EQ(askAt("10.0.2.18", 0s).turn, Turn::refused);
    EXPECT_EQ(askAt("10.0.1.9", 1s).turn, Turn::refused);
    EXPECT_EQ(askAt("10.0.3.1", 2s).turn, Turn::refused);
    // A question ends; a device takes the place, and the phone, back half a minute after it
    // found no room, takes it from the device.
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 10s), "10.0.2.11");
    EXPECT_EQ(askAt("10.0.3.2", 10s).turn, Turn::later);
    EXPECT_EQ(askAt("10.0.1.9", 31s).displaced, "10.0.3.2");
    // Addresses asking before the phone come back: the device's last place goes first, then the
    // phone's.
    queue.leave("10.0.2.16", start + 32s);
    EXPECT_EQ(askAt("10.0.3.3", 33s).turn, Turn::later);
    EXPECT_EQ(askAt("10.0.2.16", 40s).displaced, "10.0.3.3");
    EXPECT_EQ(askAt("10.0.2.18", 41s).displaced, phone);
    // The phone, back 29 s later, finds them all before it; the devices, however many, after it.
    EXPECT_EQ(askAt("10.0.1.9", 70s).turn, Turn::refused);
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 80s), "10.0.2.12");
    EXPECT_EQ(askAt("10.0.3.4", 80s).turn, Turn::later);
    EXPECT_EQ(askAt("10.0.3.1", 81s).turn, Turn::refused);
    EXPECT_EQ(askAt("10.0.1.9", 100s).displaced, "10.0.3.4");
    // It leaves, a device takes the place, and it comes back 49 s later.
    queue.leave(phone, start + 101s);
    EXPECT_EQ(askAt("10.0.3.5", 101s).turn, Turn::later);
    EXPECT_EQ(askAt("10.0.1.9", 150s).displaced, "10.0.3.5");
    EXPECT_EQ(askAt("10.0.3.4", 151s).turn, Turn::refused);
    for (const char* next :
        {"10.0.2.13", "10.0.2.14", "10.0.2.15", "10.0.2.16", "10.0.2.17", "10.0.2.18", "10.0.1.9"})
        EXPECT_EQ(queue.close(Answer::withdrawn, start + 160s), next);
}

// After a question about it that nobody answered, a peer comes after those asked about less
// often, however new, and before those asked about as often that began after it.
TEST(PairingQueue, APeerAskedAboutLessOftenComesFirst) {
    const auto start = Clock::now();
    PairingQueue queue;
    const auto askAt
        = [&](const char* peer, Clock::duration at) { return ask(queue, peer, start + at).turn; };
    EXPECT_EQ(askAt("10.0.2.1", 0s), Turn::now);
    EXPECT_EQ(askAt("10.0.1.9", 1s), Turn::later);
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 60s), "10.0.1.9");
    EXPECT_EQ(askAt("10.0.2.1", 61s), Turn::later);
    EXPECT_EQ(askAt("10.0.2.2", 62s), Turn::later);
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 120s), "10.0.2.2");
    EXPECT_EQ(askAt("10.0.1.9", 121s), Turn::later);
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 180s), "10.0.2.1");
    EXPECT_EQ(askAt("10.0.2.2", 181s), Turn::later);
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 240s), "10.0.1.9");
    EXPECT_EQ(queue.close(Answer::withdrawn, start + 300s), "10.0.2.2");
}

// An address asks on while it comes back within the minute, counted from its last request or
// from the end of its place; how often the user was asked about it outlasts a longer silence.
TEST(RecentAskers, AnAddressAsksOnWhileItComesBackWithinTheMinute) {
    const auto start = Clock::now();
    RecentAskers askers;
    const auto first = askers.ask("fd00::9", start).firstRequest;
    askers.ask("fd00::1", start + 1s);
    EXPECT_EQ(askers.ask("fd00::9", start + 59s).firstRequest, first);
    // It held a place, and was asked about, for ten minutes.
    askers.placeEnded("fd00::9", {1, first}, start + 11min);
    const auto back = askers.ask("fd00::9", start + 11min + 59s);
    EXPECT_EQ(back.firstRequest, first);
    EXPECT_EQ(back.prompts, 1);
    const auto between = askers.ask("fd00::1", start + 12min).firstRequest;
    const auto afresh = askers.ask("fd00::9", start + 12min + 59s);
    EXPECT_GT(afresh.firstRequest, between);
    EXPECT_EQ(afresh.prompts, 1);
}

// Addresses of every kind, a new one for each request and repeated ones: link-local 169.254/16 over
// its /24s, IPv6 /64s, and 150 addresses of 192.168.1.0/24 coming back every few seconds.
QString anyAddress(int request) {
    switch (request % 3) {
    case 0:
        return linkLocal24s(65'534)(request / 3);
    case 1:
        return QStringLiteral("2a02:1234:%1:%2::%3:%4")
            .arg(request % 4096, 0, 16)
            .arg(request / 4096 % 65536, 0, 16)
            .arg(request / 7 % 65536, 0, 16)
            .arg(request % 65521, 0, 16);
    default:
        return in24("192.168.1", 100 + request / 3 % 150);
    }
}

// 2,000 requests a second from `from` on.
void flood(RecentAskers& askers, int& made, Clock::time_point from, Clock::duration span) {
    for (auto at = from; at < from + span; at += 500us)
        askers.ask(anyAddress(made++), at);
}

// However many addresses ask, in whatever networks, at most kMost are kept, and none of those that
// began after the phone make it forgotten while it asks every half minute or holds a place for
// minutes, nor make an address the user was asked about new again.
TEST(RecentAskers, AFloodNeitherOutgrowsTheBoundNorMakesAnAddressAskingOnForgotten) {
    const auto start = Clock::now();
    RecentAskers askers;
    const QString phone = QStringLiteral("192.168.1.9");
    const QString askedAbout = QStringLiteral("192.168.1.8");
    askers.placeEnded(askedAbout, {1, askers.ask(askedAbout, start).firstRequest}, start);
    const auto began = askers.ask(phone, start).firstRequest;
    int made = 0;
    auto now = start;
    for (int i = 0; i < 6; ++i) {
        flood(askers, made, now, 30s);
        now += 30s;
        EXPECT_EQ(askers.ask(phone, now).firstRequest, began);
        EXPECT_LE(askers.size(), RecentAskers::kMost);
    }
    // It holds its place for three minutes and is back 59 s after the place ended.
    const auto standing = askers.ask(phone, now);
    flood(askers, made, now, 3min);
    now += 3min;
    askers.placeEnded(phone, standing, now);
    flood(askers, made, now, 59s);
    now += 59s;
    EXPECT_EQ(askers.ask(phone, now).firstRequest, began);
    EXPECT_EQ(askers.ask(askedAbout, now).prompts, 1);
    EXPECT_LE(askers.size(), RecentAskers::kMost);
}

// Once the memory is full of addresses that began earlier and ask on, a newcomer is not kept: with
// each request it stands after all of them, and after its own requests before.
TEST(RecentAskers, ANewcomerNotKeptNeverStandsEarlier) {
    const auto start = Clock::now();
    RecentAskers askers;
    const auto address = linkLocal24s(RecentAskers::kMost);
    // Each asks on with the request it began with, the nth with the nth request.
    const auto everyoneAsks = [&](Clock::time_point at) {
        int movedUp = 0;
        for (int i = 0; i < RecentAskers::kMost; ++i)
            movedUp += askers.ask(address(i), at).firstRequest != quint64(i + 1);
        return movedUp;
    };
    EXPECT_EQ(everyoneAsks(start), 0);
    quint64 newcomer = RecentAskers::kMost;
    for (const auto at : {1s, 51s, 101s}) {
        const auto again = askers.ask(QStringLiteral("169.254.255.254"), start + at).firstRequest;
        EXPECT_GT(again, newcomer);
        newcomer = again;
        EXPECT_EQ(askers.size(), RecentAskers::kMost);
        EXPECT_EQ(everyoneAsks(start + at + 49s), 0);
    }
}

// The longest text of an IPv6 address without an interface, a new one for each request.
QString longestIPv6(int request) {
    return QStringLiteral("2a02:1234:5678:9abc:def0:%1:%2:%3")
        .arg(0x1000 + request % 0xf000, 0, 16)
        .arg(0x1000 + request / 0xf000 % 0xf000, 0, 16)
        .arg(0x1000 + request / 0xf000 / 0xf000, 0, 16);
}

// What a flood of new addresses, 2,000 a second, keeps allocated in the pairing queue at most.
TEST(RecentAskers, TheMemoryAFloodTakesLevelsOff) {
    const auto start = Clock::now();
    PairingQueue queue;
    const auto before = ProcessMemory::heapInUse();
    qint64 most = 0;
    for (int i = 0; i < 360'000; ++i) {
        ask(queue, longestIPv6(i), start + 500us * i);
        if (i % 1000 == 0)
            most = std::max(most, ProcessMemory::heapInUse() - before);
    }
    std::printf("[ measured ] the pairing queue holds at most %.1f MB through three minutes of "
                "2,000 new addresses a second\n",
        double(most) / (1 << 20));
    if (ProcessMemory::reflectsTheApplication()) {
        EXPECT_LE(most, 16 << 20);
    }
}

} // namespace
