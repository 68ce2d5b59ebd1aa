#include <gtest/gtest.h>

#include <functional>

#include <QRegularExpression>

#include "phonelink/pairing_guard.h"
#include "phonelink/phone_frame.h"

namespace {

using namespace std::chrono_literals;
using Clock = PairingGuard::Clock;
using Answer = PairingGuard::Answer;

const QString kCode = QStringLiteral("031337");
const QString kPhone = QStringLiteral("192.168.1.20");

QString sixDigits(int number) {
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

TEST(PairingGuard, CodesAreSixDigitsAndCompareExactly) {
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
    EXPECT_FALSE(PairingGuard::sameCode("0042420", "004242"));
    EXPECT_FALSE(PairingGuard::sameCode("00424", "004242"));
    EXPECT_FALSE(PairingGuard::sameCode("", ""));
}

TEST(PairingGuard, BackOffGrowsAfterFiveWrongCodes) {
    PairingGuard guard;
    const auto start = Clock::now();
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        EXPECT_FALSE(guard.checkCode("10.0.0.5", QStringLiteral("111111"), kCode, start));
    // Held back for a second: even the right code is refused, and that counts as a sixth wrong
    // one, two seconds.
    EXPECT_FALSE(guard.checkCode("10.0.0.5", kCode, kCode, start + 500ms));
    EXPECT_FALSE(guard.checkCode("10.0.0.5", kCode, kCode, start + 2499ms));
    // Another peer is not held back by this one.
    EXPECT_TRUE(guard.checkCode("10.0.0.6", kCode, kCode, start + 1s));

    // The back-off stops growing at ten minutes.
    for (const auto* peer : {"10.0.0.7", "10.0.0.8"}) {
        for (int i = 0; i < 30; ++i)
            guard.checkCode(peer, QStringLiteral("111111"), kCode, start + i * 11min);
    }
    const auto last = start + 29 * 11min;
    EXPECT_FALSE(guard.checkCode("10.0.0.7", kCode, kCode, last + 599s));
    EXPECT_TRUE(guard.checkCode("10.0.0.8", kCode, kCode, last + 600s));
}

// Guess after guess through the code space, from the addresses an attack uses, until past the
// code itself; the user's phone asks now and then.
TEST(PairingGuard, NoNumberOfAddressesFindsTheCode) {
    struct Attack {
        const char* name;
        std::function<QString(int guess)> address;
        int compared; // wrong codes the stored one is compared with
    };
    const QList<Attack> attacks{
        {"one address", [](int) { return QStringLiteral("192.168.1.66"); },
            PairingGuard::kFreeAttempts},
        {"an address per guess, past the table of peers",
            [](int guess) {
                return QStringLiteral("10.%1.%2.7").arg(guess / 256).arg(guess % 256);
            },
            PairingGuard::kWrongCodesFromNewPeers},
        {"four guesses per address, under the per-peer limit",
            [](int guess) { return QStringLiteral("fd00::%1").arg(guess / 4, 0, 16); },
            PairingGuard::kWrongCodesFromNewPeers},
    };
    const int lastGuess = kCode.toInt() + 100;
    for (const auto& attack : attacks) {
        SCOPED_TRACE(attack.name);
        PairingGuard guard;
        auto now = Clock::now();
        ASSERT_TRUE(guard.checkCode(kPhone, kCode, kCode, now));
        int found = 0;
        for (int guess = 0; guess <= lastGuess; ++guess) {
            now += 1ms;
            found += guard.checkCode(attack.address(guess), sixDigits(guess), kCode, now);
            if (guess % 5000 == 0) {
                EXPECT_TRUE(guard.checkCode(kPhone, kCode, kCode, now)) << "at guess " << guess;
            }
        }
        EXPECT_EQ(found, 0);
        EXPECT_EQ(guard.record().wrongFromNewPeers, attack.compared);
        EXPECT_TRUE(guard.checkCode(kPhone, kCode, kCode, now));
    }
}

TEST(PairingGuard, AHeldPeerIsNotForgottenWhenThePeerTableIsFull) {
    PairingGuard guard;
    const auto start = Clock::now();
    ASSERT_TRUE(guard.checkCode(kPhone, kCode, kCode, start));
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        guard.checkCode("10.9.9.9", QStringLiteral("111111"), kCode, start);
    for (int i = 0; i < PairingGuard::kMostPeers + 200; ++i)
        guard.checkCode(
            QStringLiteral("fd00::%1").arg(i, 0, 16), QStringLiteral("222222"), kCode, start + 1ms);
    EXPECT_FALSE(guard.checkCode("10.9.9.9", kCode, kCode, start + 2ms));
    EXPECT_TRUE(guard.checkCode(kPhone, kCode, kCode, start + 2ms));
    // The same wrong codes again and again cost nothing of the allowance.
    EXPECT_EQ(guard.record().wrongFromNewPeers, 2);
}

TEST(PairingGuard, KnownPhonesHaveTheirOwnAllowanceAndANewCodeStartsAfresh) {
    PairingGuard guard;
    const auto now = Clock::now();
    ASSERT_TRUE(guard.checkCode(kPhone, kCode, kCode, now));
    for (int i = 0; i < PairingGuard::kWrongCodesFromNewPeers; ++i)
        guard.checkCode(QStringLiteral("10.0.1.%1").arg(i), sixDigits(i), kCode, now);
    EXPECT_TRUE(guard.refusesNewPeers());
    EXPECT_FALSE(guard.checkCode("10.0.2.1", kCode, kCode, now));
    EXPECT_TRUE(guard.checkCode(kPhone, kCode, kCode, now));
    // Quitting and starting again gives a guesser no fresh allowance.
    PairingGuard restarted(guard.record());
    EXPECT_FALSE(restarted.checkCode("10.0.2.1", kCode, kCode, now));
    EXPECT_TRUE(restarted.checkCode(kPhone, kCode, kCode, now));

    // A phone the user let pair counts as known.
    guard.promptOpened();
    guard.promptClosed("10.0.2.2", Answer::allowed, now);
    EXPECT_TRUE(guard.checkCode("10.0.2.2", kCode, kCode, now));

    // Known addresses are bounded as well, should another device take one over.
    for (int i = 0; i < PairingGuard::kWrongCodesFromKnownPeers; ++i)
        guard.checkCode(kPhone, sixDigits(100 + i), kCode, now + 1h * i);
    EXPECT_EQ(guard.record().wrongFromKnownPeers, PairingGuard::kWrongCodesFromKnownPeers);
    EXPECT_FALSE(guard.checkCode(kPhone, kCode, kCode, now + 10h));

    const QString newCode = QStringLiteral("562011");
    guard.codeReplaced();
    EXPECT_FALSE(guard.refusesNewPeers());
    EXPECT_TRUE(guard.checkCode("10.0.2.1", newCode, newCode, now + 10h));
    EXPECT_TRUE(guard.checkCode(kPhone, newCode, newCode, now + 10h));
}

TEST(PairingGuard, OnlyTheUsersRefusalHoldsBackThatPeer) {
    PairingGuard guard;
    const auto start = Clock::now();
    EXPECT_TRUE(guard.mayAsk("10.0.0.1", start));
    guard.promptOpened();
    EXPECT_FALSE(guard.mayAsk("10.0.0.2", start));
    // The phone left, or nobody answered: anyone may ask at once.
    guard.promptClosed("10.0.0.1", Answer::withdrawn, start);
    EXPECT_TRUE(guard.mayAsk("10.0.0.1", start));

    guard.promptOpened();
    guard.promptClosed("10.0.0.1", Answer::refused, start);
    EXPECT_FALSE(guard.mayAsk("10.0.0.1", start + 29s));
    EXPECT_TRUE(guard.mayAsk("10.0.0.2", start));
    EXPECT_TRUE(guard.mayAsk("10.0.0.1", start + 30s));
}

TEST(PhoneFrame, RequestLengthsFromOneTo999999) {
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(0));
    EXPECT_TRUE(PhoneFrame::acceptsRequestLength(1));
    EXPECT_TRUE(PhoneFrame::acceptsRequestLength(999'999));
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(1'000'000));
    EXPECT_FALSE(PhoneFrame::acceptsRequestLength(0xFFFFFFFF));
    EXPECT_EQ(PhoneFrame::encodeReply({{"ok", true}}), QByteArray("\0\0\0\x0B{\"ok\":true}", 15));
}

} // namespace
