#pragma once

#include <chrono>
#include <optional>

#include <QHash>
#include <QString>

#include "phonelink/pairing_record.h"

// Guards the pairing code against guessing. Peers are named by their address text.
//
// However many addresses a guesser uses, the stored code is compared with at most
// kWrongCodesFromNewPeers different wrong codes from addresses that have not used it, and at most
// kWrongCodesPerKnownPeer from each address that has, until the user makes a new code or lets
// that address pair. Each known address draws on an allowance of its own, so one phone's wrong
// codes never keep out another, and the user's phone still connects while others guess.
class PairingGuard {
public:
    using Clock = std::chrono::steady_clock;
    // heldBack: the code was not compared, because the peer is paused after wrong codes or the
    // wrong codes allowed for it are spent. Whether it was right is not known, so it counts as
    // neither and lengthens no pause.
    enum class Verdict { right, wrong, heldBack };

    // Keeps of the record only what it can need: counts no higher than the allowances, the
    // most recent known addresses, and no more wrong codes than the allowances let through.
    explicit PairingGuard(PairingRecord record = {});

    // Six decimal digits from the system's random source.
    static QString newCode();
    // Compares in time that does not depend on where the texts differ. An empty stored code
    // matches nothing.
    static bool sameCode(const QString& given, const QString& stored);

    // Whether the code the peer sent (absent when it sent none) is the stored one. A code already
    // found wrong, or of another length, is wrong without being compared again.
    Verdict checkCode(const QString& peer, const std::optional<QString>& given,
        const QString& stored, Clock::time_point now);
    // Why the peer's codes are held back now. An allowance that is spent, or whose count could not
    // be read, holds until a new code is made or the user lets the peer pair, and outlasts any
    // pause, so it is the reason given when both hold.
    enum class HeldBackBy { nothing, pause, spentAllowance, unreadableCount };
    HeldBackBy heldBackBy(const QString& peer, Clock::time_point now) const;
    // Until when the peer's codes are paused after its wrong ones; nothing when they are not.
    std::optional<Clock::time_point> pausedUntil(const QString& peer, Clock::time_point now) const;
    // The user made a new code: the wrong codes compared with the old one no longer count, and
    // nobody is paused. The old code is wrong from now on, so a phone still sending it costs
    // nothing.
    void codeReplaced(const QString& oldCode);
    // The user let the peer pair: it counts as one that has used the right code, with nothing
    // held against it.
    void allow(const QString& peer);
    const PairingRecord& record() const { return m_record; }
    bool isKnown(const QString& peer) const;
    // Too many wrong codes came from new addresses: those are no longer checked with this code.
    bool refusesNewPeers() const;

    static constexpr int kWrongCodesFromNewPeers = 10;
    static constexpr int kWrongCodesPerKnownPeer = 5;
    static constexpr int kMostKnownPeers = 64;
    // After this many wrong codes a peer's codes are not compared for a second, doubling with
    // each further one. Only compared codes count, so the allowances keep the pauses short and
    // the peers remembered few.
    static constexpr int kFreeAttempts = 5;
    static_assert(kWrongCodesFromNewPeers + kWrongCodesPerKnownPeer - kFreeAttempts < 16);
    // The wrong codes the allowances let through, and the code replaced last.
    static constexpr int kMostWrongCodes
        = kWrongCodesFromNewPeers + kWrongCodesPerKnownPeer * kMostKnownPeers + 1;

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    static PairingRecord kept(PairingRecord record);
    void trust(const QString& peer);
    bool isPaused(const QString& peer, Clock::time_point now) const;
    void recordRightCode(const QString& peer);
    void recordWrongCode(const QString& peer, const QString& given, Clock::time_point now);
    void forgetOld(Clock::time_point now);

    PairingRecord m_record;
    QHash<QString, Failures> m_failures;
};
