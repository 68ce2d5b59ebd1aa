/*
 * Tests PairingGuard, which rules a peer's pairing code right, wrong or held back, and
 * PairingQueue, which lets one phone's request be asked about at a time. Most scenarios run
 * through Link, which moves a fake clock 1 ms per code sent and can rebuild the guard from its
 * saved record to act as a restart. The cases cover code format, the per-address pause after
 * kFreeAttempts wrong codes, a shared allowance of wrong codes for new addresses and one of its
 * own for each known address, free repeats of codes already found wrong, and trimming of a stored
 * record. PhoneFrame's request lengths and reply framing close the file.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include <QRegularExpression>

#include "phonelink/pairing_guard.h"
#include "phonelink/pairing_queue.h"
#include "phonelink/phone_frame.h"

namespace {

using namespace std::chrono_literals;
using Clock = PairingGuard::Clock;
using Verdict = PairingGuard::Verdict;
using Turn = PairingQueue::Turn;
using Answer = PairingQueue::Answer;

// Used as the stored code. Its number, 31337, plus 100 bounds the guessing loop below.
const QString kCode = QStringLiteral("031337");
const QString kPhone = QStringLiteral("192.168.1.20");

QString sixDigits(int number) {
    // Zero-pads to six digits, so 42 gives 000042. Numbers above 999999 keep all their digits.
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

TEST(PairingGuard, CodesAreSixDigitsAndCompareExactly) {
    // Twenty fresh codes must all match this pattern, and they must not all be equal.
    const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    QSet<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const auto code = PairingGuard::newCode();
        EXPECT_TRUE(sixDigits.match(code).hasMatch()) << code.toStdString();
        seen.insert(code);
    }
    EXPECT_GT(seen.size(), 1);
    EXPECT_TRUE(PairingGuard::sameCode("004242", "004242"));
    EXPECT_FALSE(PairingGuard::sameCode("004243", "004242"));
    // The length must match exactly: a prefix or an extension is not the same code, and two empty
    // strings never match.
    EXPECT_FALSE(PairingGuard::sameCode("0042420", "004242"));
    EXPECT_FALSE(PairingGuard::sameCode("00424", "004242"));
    EXPECT_FALSE(PairingGuard::sameCode("", ""));
}

TEST(PairingGuard, APauseAfterFiveWrongCodesHoldsBackWithoutGrowing) {
    PairingGuard guard;
    const auto start = Clock::now();
    // Distinct wrong codes from one address all count. After kFreeAttempts of them, the address is
    // paused for one second.
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        EXPECT_EQ(guard.checkCode("10.0.0.5", sixDigits(i), kCode, start), Verdict::wrong);
    EXPECT_EQ(guard.pausedUntil("10.0.0.5", start), start + 1s);
    // Paused for a second: even the right code is held back, and that neither counts nor
    // lengthens the pause.
    EXPECT_EQ(guard.checkCode("10.0.0.5", kCode, kCode, start + 500ms), Verdict::heldBack);
    EXPECT_EQ(guard.checkCode("10.0.0.5", sixDigits(9), kCode, start + 999ms), Verdict::heldBack);
    // The held-back codes left the new-address count at kFreeAttempts.
    EXPECT_EQ(guard.record().wrongFromNewPeers, PairingGuard::kFreeAttempts);
    // Another peer is not held back by this one.
    EXPECT_EQ(guard.checkCode("10.0.0.6", kCode, kCode, start + 1ms), Verdict::right);
    // The pause ends at its deadline, so at exactly start + 1 s the code is compared again.
    EXPECT_EQ(guard.checkCode("10.0.0.5", kCode, kCode, start + 1s), Verdict::right);
    EXPECT_FALSE(guard.pausedUntil("10.0.0.5", start + 1s));

    // The sixth wrong code pauses for two seconds, and a flood of new addresses frees nobody.
    PairingGuard fresh;
    // With kFreeAttempts at five, six wrong codes go out one second apart, the last at start + 5
    // s. That last one pauses the address for two seconds, until start + 7 s.
    for (int i = 0; i <= PairingGuard::kFreeAttempts; ++i)
        fresh.checkCode("10.0.0.7", sixDigits(i), kCode, start + 1s * i);
    EXPECT_EQ(fresh.pausedUntil("10.0.0.7", start + 5s), start + 7s);
    // 5000 distinct wrong codes from other addresses, all at start + 5 s, spend the new-address
    // allowance but lift no pause.
    for (int i = 0; i < 5000; ++i)
        fresh.checkCode(
            QStringLiteral("fd00::%1").arg(i, 0, 16), sixDigits(10 + i), kCode, start + 5s);
    EXPECT_EQ(fresh.checkCode("10.0.0.7", kCode, kCode, start + 6999ms), Verdict::heldBack);

    // A code that was already found wrong, or that has another length, is wrong without costing
    // anything: a phone repeating it is never paused.
    for (int i = 0; i < 20; ++i) {
        // sixDigits(0) was already found wrong above, so repeating it costs nothing. A five-digit
        // code and a missing code are wrong the same way.
        EXPECT_EQ(guard.checkCode("10.0.0.8", sixDigits(0), kCode, start + 2s), Verdict::wrong);
        EXPECT_EQ(guard.checkCode("10.0.0.8", QStringLiteral("12345"), kCode, start + 2s),
            Verdict::wrong);
        EXPECT_EQ(guard.checkCode("10.0.0.8", std::nullopt, kCode, start + 2s), Verdict::wrong);
    }
    // After sixty free wrong codes, the address still pairs.
    EXPECT_EQ(guard.checkCode("10.0.0.8", kCode, kCode, start + 2s), Verdict::right);
}

// Guess after guess through the code space, from the addresses an attack uses, until past the
// code itself; the user's phone asks now and then.
TEST(PairingGuard, NoNumberOfAddressesFindsTheCode) {
    struct Attack {
        const char* name;
        std::function<QString(int guess)> address;
    };
    const QList<Attack> attacks{
        {"one address", [](int) { return QStringLiteral("192.168.1.66"); }},
        {"an address per guess",
            [](int guess) {
                // One address per guess, spread over the third and fourth octets. For example,
                // guess 300 comes from 10.1.44.7.
                return QStringLiteral("10.%1.%2.7").arg(guess / 256).arg(guess % 256);
            }},
        {"four guesses per address, under the pause",
            [](int guess) { return QStringLiteral("fd00::%1").arg(guess / 4, 0, 16); }},
    };
    // Guessing runs to 31437, so every run passes the right code at guess 31337.
    const int lastGuess = kCode.toInt() + 100;
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        PairingGuard guard;
        auto now = Clock::now();
        // The user's phone pairs first, so it is a known address before the guessing starts.
        ASSERT_EQ(guard.checkCode(kPhone, kCode, kCode, now), Verdict::right);
        int found = 0;
        for (int guess = 0; guess <= lastGuess; ++guess) {
            // One millisecond per guess, so the clock runs on through pauses instead of waiting
            // them out.
            now += 1ms;
            found += guard.checkCode(attack.address(guess), sixDigits(guess), kCode, now)
                == Verdict::right;
            // Every 5000 guesses the known phone must still get in.
            if (guess % 5000 == 0) {
                EXPECT_EQ(guard.checkCode(kPhone, kCode, kCode, now), Verdict::right)
                    << "at guess " << guess;
            }
        }
        // No scheme reaches the right code: the shared allowance runs out long before guess 31337.
        EXPECT_EQ(found, 0);
        // The new-address count stops at its allowance, and each code it counted is kept in
        // wrongCodes.
        EXPECT_EQ(guard.record().wrongFromNewPeers, PairingGuard::kWrongCodesFromNewPeers);
        EXPECT_EQ(guard.record().wrongCodes.size(), PairingGuard::kWrongCodesFromNewPeers);
        EXPECT_EQ(guard.checkCode(kPhone, kCode, kCode, now), Verdict::right);
    }
}

// The link's side of pairing, step by step: a guard over the stored code, the queue of phones
// asking, the clock, and what a restart keeps.
struct Link {
    // The code stored on the link; newCode swaps it for another.
    QString code = kCode;
    // A fake clock, moved only by send and by the scenarios themselves.
    Clock::time_point now = Clock::now();
    PairingGuard guard;
    PairingQueue queue;

    Verdict send(const QString& peer, const QString& given) {
        now += 1ms;
        return guard.checkCode(peer, given, code, now);
    }
    void restart() {
        // Only what the guard's record holds carries over, and the queue starts empty.
        guard = PairingGuard(guard.record());
        queue = {};
    }
    // "Wygeneruj nowy kod"
    void newCode(const QString& replacement) {
        // The guard learns the old code, and code takes the replacement.
        guard.codeReplaced(std::exchange(code, replacement));
    }
    Turn ask(const QString& peer) { return queue.ask(peer, now).turn; }
    std::optional<QString> answer(Answer answer) {
        // Allowing first makes the phone being asked about known to the guard. close then returns
        // the peer whose turn comes next, if any.
        if (answer == Answer::allowed)
            guard.allow(queue.asked().value_or(QString()));
        return queue.close(answer, now);
    }
    // New addresses guess until their allowance for this code is spent.
    void attack(int from) {
        for (int i = 0; i < 2 * PairingGuard::kWrongCodesFromNewPeers; ++i)
            send(QStringLiteral("127.0.66.%1").arg(1 + (from + i) % 250), sixDigits(from + i));
    }
};

TEST(PairingGuard, OrdinaryUseLocksNoPhoneOutAndAttacksKeepNoPhoneOut) {
    const QString first = QStringLiteral("127.0.0.2");
    const QString second = QStringLiteral("127.0.0.3");
    const QString newPhone = QStringLiteral("127.0.0.9");
    const QString replacement = QStringLiteral("562011");
    struct Scenario {
        const char* goal;
        std::function<void(Link&)> play;
    };
    const QList<Scenario> scenarios{
        {"a phone still sending the old code after a new one, across restarts, costs nothing and "
         "keeps out neither itself once updated nor the other phone",
            [&](Link& link) {
                // Both phones pair with the first code, so both addresses are known.
                ASSERT_EQ(link.send(first, kCode), Verdict::right);
                ASSERT_EQ(link.send(second, kCode), Verdict::right);
                link.newCode(replacement);
                EXPECT_EQ(link.send(first, replacement), Verdict::right);
                for (int start = 0; start < 8; ++start) {
                    link.restart();
                    for (int poll = 0; poll < 3; ++poll)
                        EXPECT_EQ(link.send(second, kCode), Verdict::wrong);
                    EXPECT_EQ(link.send(newPhone, kCode), Verdict::wrong);
                }
                // Thirty-two sends of the old code over eight restarts left both counts empty.
                EXPECT_TRUE(link.guard.record().wrongFromKnownPeers.isEmpty());
                EXPECT_EQ(link.guard.record().wrongFromNewPeers, 0);
                EXPECT_EQ(link.send(second, replacement), Verdict::right);
                EXPECT_EQ(link.send(first, replacement), Verdict::right);
                EXPECT_EQ(link.send(newPhone, replacement), Verdict::right);
            }},
        {"one known phone's wrong codes keep out no other phone, before or after a restart",
            [&](Link& link) {
                ASSERT_EQ(link.send(first, kCode), Verdict::right);
                ASSERT_EQ(link.send(second, kCode), Verdict::right);
                // These wrong codes spend the allowance of this known address alone.
                for (int i = 0; i < PairingGuard::kWrongCodesPerKnownPeer; ++i)
                    EXPECT_EQ(link.send(first, sixDigits(100000 + i)), Verdict::wrong);
                for (int round = 0; round < 2; ++round) {
                    EXPECT_EQ(link.send(second, kCode), Verdict::right);
                    EXPECT_EQ(link.send("127.0.0.4", kCode), Verdict::right);
                    EXPECT_EQ(link.send("127.0.0.4", kCode), Verdict::right);
                    link.restart();
                }
                // The address that sent them has spent its own allowance for this code; the user
                // lets it in by allowing its request, and a new code starts it afresh.
                link.now += 1h;
                // An hour later no pause is left, yet the address is held back: its spent
                // allowance does not run out with time.
                EXPECT_EQ(link.send(first, kCode), Verdict::heldBack);
                ASSERT_EQ(link.ask(first), Turn::now);
                // Allowing its request lets it in again, even with that allowance spent.
                link.answer(Answer::allowed);
                EXPECT_EQ(link.send(first, kCode), Verdict::right);
            }},
        {"a right code that is not compared is held back, not counted as wrong, and lengthens "
         "no pause",
            [&](Link& link) {
                // kFreeAttempts wrong codes pause the new phone.
                for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
                    link.send(newPhone, sixDigits(i));
                const auto until = link.guard.pausedUntil(newPhone, link.now);
                ASSERT_TRUE(until);
                // Each send adds 1 ms, so the loop stops when the next send would reach the
                // deadline.
                while (link.now + 1ms < *until)
                    EXPECT_EQ(link.send(newPhone, kCode), Verdict::heldBack);
                EXPECT_EQ(link.guard.record().wrongFromNewPeers, PairingGuard::kFreeAttempts);
                EXPECT_EQ(link.guard.pausedUntil(newPhone, link.now), until);
                // The clock is set to the deadline, so the next send lands 1 ms after it.
                link.now = *until;
                EXPECT_EQ(link.send(newPhone, kCode), Verdict::right);
                // Also when the allowance of new addresses is spent.
                link.attack(0);
                // With the new-address allowance spent, a right code from an unknown address is
                // held back and adds nothing to the count.
                EXPECT_EQ(link.send("127.0.0.4", kCode), Verdict::heldBack);
                EXPECT_EQ(
                    link.guard.record().wrongFromNewPeers, PairingGuard::kWrongCodesFromNewPeers);
            }},
        {"while an attack spends each new code at once, a new phone pairs by asking, and then "
         "connects with the code like any known phone",
            [&](Link& link) {
                ASSERT_EQ(link.send(first, kCode), Verdict::right);
                link.attack(0);
                link.newCode(replacement);
                link.attack(100);
                // Both codes' allowances are spent, so new addresses are refused.
                EXPECT_TRUE(link.guard.refusesNewPeers());
                EXPECT_EQ(link.send(newPhone, replacement), Verdict::heldBack);
                // The known phone is still let in with the new code.
                EXPECT_EQ(link.send(first, replacement), Verdict::right);
                ASSERT_EQ(link.ask(newPhone), Turn::now);
                link.answer(Answer::allowed);
                // Another round of guessing does not touch the phone just allowed, now known, and
                // it still pairs after a restart.
                link.attack(200);
                EXPECT_EQ(link.send(newPhone, replacement), Verdict::right);
                link.restart();
                EXPECT_EQ(link.send(newPhone, replacement), Verdict::right);
            }},
        {"a device asking from address after address while it holds a question open takes no "
         "place from a phone waiting, which is asked about next and then pairs",
            [&](Link& link) {
                // The first address to ask is asked about at once, and later ones queue.
                ASSERT_EQ(link.ask("127.0.66.1"), Turn::now);
                EXPECT_EQ(link.ask(newPhone), Turn::later);
                // 58 more addresses ask while the first question stays open.
                for (int i = 2; i < 60; ++i)
                    link.ask(QStringLiteral("127.0.66.%1").arg(i));
                // Withdrawing the open question hands the turn to newPhone, which queued before
                // those addresses.
                EXPECT_EQ(link.answer(Answer::withdrawn), newPhone);
                link.attack(0);
                // Allowing still makes newPhone known after the allowance is spent, so its code is
                // then compared.
                link.answer(Answer::allowed);
                EXPECT_EQ(link.send(newPhone, kCode), Verdict::right);
            }},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.goal);
        Link link;
        scenario.play(link);
    }
}

TEST(PairingGuard, KnownPhonesHaveAllowancesOfTheirOwnAndANewCodeStartsAfresh) {
    PairingGuard guard;
    const auto now = Clock::now();
    ASSERT_EQ(guard.checkCode(kPhone, kCode, kCode, now), Verdict::right);
    // Spends the new-address allowance, one address per code.
    for (int i = 0; i < PairingGuard::kWrongCodesFromNewPeers; ++i)
        guard.checkCode(QStringLiteral("10.0.1.%1").arg(i), sixDigits(i), kCode, now);
    EXPECT_TRUE(guard.refusesNewPeers());
    // An unknown address is now held back even with the right code, while the known phone still
    // pairs.
    EXPECT_EQ(guard.checkCode("10.0.2.1", kCode, kCode, now), Verdict::heldBack);
    EXPECT_EQ(guard.checkCode(kPhone, kCode, kCode, now), Verdict::right);
    // Quitting and starting again gives a guesser no fresh allowance.
    PairingGuard restarted(guard.record());
    EXPECT_EQ(restarted.checkCode("10.0.2.1", kCode, kCode, now), Verdict::heldBack);
    EXPECT_EQ(restarted.checkCode(kPhone, kCode, kCode, now), Verdict::right);

    // A phone the user let pair counts as known.
    guard.allow("10.0.2.2");
    EXPECT_EQ(guard.checkCode("10.0.2.2", kCode, kCode, now), Verdict::right);

    // Each known address is bounded, should another device take one over.
    for (int i = 0; i < PairingGuard::kWrongCodesPerKnownPeer + 3; ++i)
        guard.checkCode(kPhone, sixDigits(100 + i), kCode, now + 1h * i);
    // The codes are an hour apart, so no pause is at play, and the count still stops at the
    // allowance.
    EXPECT_EQ(
        guard.record().wrongFromKnownPeers.value(kPhone), PairingGuard::kWrongCodesPerKnownPeer);
    // With its own allowance spent, kPhone is held back, while the other known address is not.
    EXPECT_EQ(guard.checkCode(kPhone, kCode, kCode, now + 10h), Verdict::heldBack);
    EXPECT_EQ(guard.checkCode("10.0.2.2", kCode, kCode, now + 10h), Verdict::right);

    const QString newCode = QStringLiteral("562011");
    // Replacing the code resets the shared allowance and each known address's count. Only the old
    // code stays in wrongCodes, so sending it is a free wrong code.
    guard.codeReplaced(kCode);
    EXPECT_FALSE(guard.refusesNewPeers());
    EXPECT_EQ(guard.checkCode("10.0.2.1", newCode, newCode, now + 10h), Verdict::right);
    EXPECT_EQ(guard.checkCode(kPhone, newCode, newCode, now + 10h), Verdict::right);
    EXPECT_EQ(guard.checkCode(kPhone, kCode, newCode, now + 10h), Verdict::wrong);
    EXPECT_EQ(guard.record().wrongCodes, QStringList{kCode});

    // Known addresses are bounded in number; one pushed out takes its count along.
    for (int i = 0; i < PairingGuard::kMostKnownPeers; ++i)
        guard.allow(QStringLiteral("10.0.3.%1").arg(i));
    // kMostKnownPeers newer addresses pushed out kPhone.
    EXPECT_FALSE(guard.isKnown(kPhone));
    EXPECT_EQ(guard.record().knownPeers.size(), PairingGuard::kMostKnownPeers);
}

// Why a peer's codes are held back, for each mix of a pause and a spent or unreadable allowance,
// for a paired address and for one that has not used the code. A spent allowance outlasts the
// pause, so it is the reason while both hold. A paired address is never paused with allowance
// left: its fifth wrong code both pauses it and spends its allowance.
TEST(PairingGuard, ASpentAllowanceIsWhyCodesAreHeldBackEvenWhilePaused) {
    using By = PairingGuard::HeldBackBy;
    static_assert(PairingGuard::kFreeAttempts == PairingGuard::kWrongCodesPerKnownPeer);
    const QString newPhone = QStringLiteral("10.0.0.5");
    struct Case {
        const char* name;
        PairingRecord record;
        QStringList guessers; // each sends five wrong codes, in turn
        QString peer;
        By whilePaused;
        By afterThePause;
    };
    PairingRecord paired;
    paired.knownPeers = QStringList{kPhone};
    PairingRecord pairedUnreadable = paired;
    // kUnreadable stands for a count that could not be read. The guard gives it a reason of its
    // own.
    pairedUnreadable.wrongFromKnownPeers.insert(kPhone, PairingRecord::kUnreadable);
    PairingRecord newUnreadable;
    newUnreadable.wrongFromNewPeers = PairingRecord::kUnreadable;
    const QList<Case> cases{
        {"a paired address, neither", paired, {"10.0.0.6"}, kPhone, By::nothing, By::nothing},
        {"a paired address, paused and spent", paired, {kPhone}, kPhone, By::spentAllowance,
            By::spentAllowance},
        {"a paired address whose count could not be read", pairedUnreadable, {}, kPhone,
            By::unreadableCount, By::unreadableCount},
        {"a new address, neither", {}, {}, newPhone, By::nothing, By::nothing},
        {"a new address, paused", {}, {newPhone}, newPhone, By::pause, By::nothing},
        {"a new address, spent", {}, {"10.0.0.6", "10.0.0.7"}, newPhone, By::spentAllowance,
            By::spentAllowance},
        {"a new address, paused and spent", {}, {"10.0.0.6", newPhone}, newPhone,
            By::spentAllowance, By::spentAllowance},
        {"a new address, the count could not be read", newUnreadable, {}, newPhone,
            By::unreadableCount, By::unreadableCount},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PairingGuard guard(c.record);
        const auto start = Clock::now();
        // Every guess is a distinct code, so none of them is a free repeat.
        int guess = 1;
        for (const auto& guesser : c.guessers) {
            for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
                ASSERT_EQ(
                    guard.checkCode(guesser, sixDigits(guess++), kCode, start), Verdict::wrong);
        }
        // Checked half a second into the one-second pause, and again two seconds on, once it has
        // ended.
        for (const auto& [at, reason] :
            {std::pair(start + 500ms, c.whilePaused), std::pair(start + 2s, c.afterThePause)}) {
            EXPECT_EQ(guard.heldBackBy(c.peer, at), reason);
            // Any reason to hold back means even the right code is refused.
            EXPECT_EQ(guard.checkCode(c.peer, kCode, kCode, at),
                reason == By::nothing ? Verdict::right : Verdict::heldBack);
        }
    }
}

// A record written by another version, or damaged: counts past the allowances or unreadable,
// known addresses past their bound, and some 800,000 wrong codes.
TEST(PairingGuard, KeepsOfARecordOnlyWhatTheCodeCanNeed) {
    PairingRecord record;
    // Past the new-address allowance; it is cut down to that allowance.
    record.wrongFromNewPeers = 1000;
    for (int i = 0; i < 200; ++i)
        record.knownPeers.append(QStringLiteral("10.0.0.%1").arg(i));
    // Appears twice, as the newest known peer.
    record.knownPeers.append(QStringLiteral("10.0.0.199"));
    record.wrongFromKnownPeers.insert(QStringLiteral("10.0.0.199"), PairingRecord::kUnreadable);
    record.wrongFromKnownPeers.insert(QStringLiteral("10.0.0.197"), 1000);
    record.wrongFromKnownPeers.insert(QStringLiteral("10.0.0.0"), 3);
    record.wrongFromKnownPeers.insert(QStringLiteral("10.9.9.9"), 3);
    const QString oldCode = QStringLiteral("111111");
    record.wrongCodes.append(oldCode);
    for (int i = 0; i < 800'000; ++i)
        record.wrongCodes.append(sixDigits(i % 400'000));

    PairingGuard guard(record);
    const auto& kept = guard.record();
    EXPECT_EQ(kept.wrongFromNewPeers, PairingGuard::kWrongCodesFromNewPeers);
    ASSERT_EQ(kept.knownPeers.size(), PairingGuard::kMostKnownPeers);
    // The newest addresses are kept, ending with 10.0.0.199.
    EXPECT_EQ(kept.knownPeers.front(), "10.0.0.136");
    EXPECT_EQ(kept.knownPeers.back(), "10.0.0.199");
    EXPECT_EQ(kept.wrongFromKnownPeers,
        (QHash<QString, int>{{"10.0.0.199", PairingRecord::kUnreadable},
            {"10.0.0.197", PairingGuard::kWrongCodesPerKnownPeer}}));
    // Of 800,001 wrong codes, kMostWrongCodes are kept. The oldest one and the last one are among
    // them.
    ASSERT_EQ(kept.wrongCodes.size(), PairingGuard::kMostWrongCodes);
    EXPECT_EQ(kept.wrongCodes.front(), oldCode);
    EXPECT_EQ(kept.wrongCodes.back(), sixDigits(399'999));
    // What it kept still holds.
    const auto now = Clock::now();
    // The kept old code is still a free wrong code for a new address.
    EXPECT_EQ(guard.checkCode("10.0.0.198", oldCode, kCode, now), Verdict::wrong);
    EXPECT_EQ(guard.checkCode("10.0.0.198", kCode, kCode, now), Verdict::right);
    EXPECT_EQ(guard.checkCode("10.0.0.199", kCode, kCode, now), Verdict::heldBack);
    EXPECT_EQ(guard.checkCode("10.0.0.10", kCode, kCode, now), Verdict::heldBack);
}

TEST(PhoneFrame, RequestLengthsFromOneTo999999) {
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(0));
    EXPECT_TRUE(PhoneFrame::acceptsRequestLength(1));
    EXPECT_TRUE(PhoneFrame::acceptsRequestLength(999'999));
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(1'000'000));
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(0xFFFFFFFF));
    // A reply is its compact JSON behind a 4-byte big-endian length: {"ok":true} is 11 bytes, so
    // the frame is 15.
    EXPECT_EQ(PhoneFrame::encodeReply({{"ok", true}}), QByteArray("\0\0\0\x0B{\"ok\":true}", 15));
}

} // namespace
