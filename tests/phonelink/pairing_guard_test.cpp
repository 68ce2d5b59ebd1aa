#include <gtest/gtest.h>

#include <QRegularExpression>

#include "phonelink/pairing_guard.h"
#include "phonelink/phone_frame.h"

namespace {

using namespace std::chrono_literals;
using Clock = PairingGuard::Clock;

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
    for (int i = 0; i < 4; ++i)
        guard.recordWrongCode("10.0.0.5", start);
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.5", start));
    guard.recordWrongCode("10.0.0.5", start); // fifth
    EXPECT_FALSE(guard.mayCheckCode("10.0.0.5", start));
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.5", start + 1s));
    guard.recordWrongCode("10.0.0.5", start + 1s); // sixth: two seconds
    EXPECT_FALSE(guard.mayCheckCode("10.0.0.5", start + 2s));
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.5", start + 3s));
    // Another peer is not held back by this one.
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.6", start + 1s));

    // The back-off stops growing at ten minutes.
    const auto last = start + 29 * 11min;
    for (int i = 0; i < 30; ++i)
        guard.recordWrongCode("10.0.0.7", start + i * 11min);
    EXPECT_FALSE(guard.mayCheckCode("10.0.0.7", last + 599s));
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.7", last + 600s));

    guard.recordRightCode("10.0.0.5");
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.5", start + 3s));
}

TEST(PairingGuard, ManyWrongCodesTogetherHoldBackOnlyPeersThatFailedThemselves) {
    PairingGuard guard;
    const auto start = Clock::now();
    // One peer past its free attempts, waiting only for its own one-second back-off.
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        guard.recordWrongCode("10.0.0.9", start);
    guard.recordWrongCode("10.0.0.8", start); // one wrong code of its own
    EXPECT_EQ(guard.heldBackUntil("10.0.0.9", start), start + 1s);
    for (int i = 0; i < PairingGuard::kWrongCodesPerMinute; ++i)
        guard.recordWrongCode(QStringLiteral("10.0.1.%1").arg(i), start + 10s);
    // Now the rate holds it back until enough wrong codes have left the minute.
    EXPECT_FALSE(guard.mayCheckCode("10.0.0.9", start + 30s));
    EXPECT_EQ(guard.heldBackUntil("10.0.0.9", start + 30s), start + 70s);
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.9", start + 70s));
    // Peers with fewer wrong codes than that are checked all the while.
    EXPECT_TRUE(guard.mayCheckCode("10.0.0.8", start + 30s));
    EXPECT_TRUE(guard.mayCheckCode("10.0.2.1", start + 30s));
    EXPECT_EQ(guard.heldBackUntil("10.0.2.1", start + 30s), std::nullopt);
}

TEST(PairingGuard, RemembersABoundedNumberOfPeers) {
    PairingGuard guard;
    const auto start = Clock::now();
    for (int i = 0; i < PairingGuard::kFreeAttempts; ++i)
        guard.recordWrongCode("10.9.9.9", start);
    for (int i = 0; i < PairingGuard::kMostPeers; ++i)
        guard.recordWrongCode(QStringLiteral("fd00::%1").arg(i, 0, 16), start + 1ms);
    // The peer quiet longest made room.
    EXPECT_TRUE(guard.mayCheckCode("10.9.9.9", start + 2ms));
}

TEST(PairingGuard, OnePromptAtATimeAndACooldownAfterRefusal) {
    PairingGuard guard;
    const auto start = Clock::now();
    EXPECT_TRUE(guard.mayAsk(start));
    guard.promptOpened();
    EXPECT_FALSE(guard.mayAsk(start));
    guard.promptClosed(false, start);
    EXPECT_FALSE(guard.mayAsk(start + 29s));
    EXPECT_TRUE(guard.mayAsk(start + 30s));
    guard.promptOpened();
    guard.promptClosed(true, start + 30s);
    EXPECT_TRUE(guard.mayAsk(start + 30s));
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
