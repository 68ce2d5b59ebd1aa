#pragma once

#include <chrono>
#include <optional>

#include <QHash>
#include <QSet>
#include <QString>

#include "phonelink/pairing_record.h"

// Guards the pairing code against guessing and the user against a flood of pairing prompts.
// Peers are named by their address text.
//
// However many addresses a guesser uses, the stored code is compared with at most
// kWrongCodesFromNewPeers + kWrongCodesFromKnownPeers different wrong codes until the user makes
// a new one: a chance of 15 in a million per code. Addresses that have used the right code draw
// on an allowance of their own, so the user's phone still connects while others guess.
class PairingGuard {
public:
    using Clock = std::chrono::steady_clock;
    enum class Answer { allowed, refused, withdrawn };

    explicit PairingGuard(PairingRecord record = {});

    // Six decimal digits from the system's random source.
    static QString newCode();
    // Compares in time that does not depend on where the texts differ. An empty stored code
    // matches nothing.
    static bool sameCode(const QString& given, const QString& stored);

    // Whether the code the peer sent (absent when it sent none) is the stored one. The code is
    // compared only when that cannot help a guesser past the bounds; otherwise it counts as
    // wrong.
    bool checkCode(const QString& peer, const std::optional<QString>& given, const QString& stored,
        Clock::time_point now);
    // The user made a new code: the wrong codes compared with the old one no longer count.
    void codeReplaced();
    const PairingRecord& record() const { return m_record; }
    // Too many wrong codes were compared: peers that have not used the right code yet are no
    // longer checked with this code.
    bool refusesNewPeers() const;

    // Whether a pairing prompt may open for the peer now: none is open and the user has not
    // just refused this peer.
    bool mayAsk(const QString& peer, Clock::time_point now) const;
    void promptOpened();
    // Only the user's own refusal holds the peer back; a prompt withdrawn because the peer
    // left or nobody answered does not. A peer the user allowed counts as one that has used the
    // right code.
    void promptClosed(const QString& peer, Answer answer, Clock::time_point now);

    static constexpr int kWrongCodesFromNewPeers = 10;
    static constexpr int kWrongCodesFromKnownPeers = 5;
    static constexpr int kMostKnownPeers = 64;
    // After this many wrong codes a peer's codes are not compared for a second, doubling with
    // each further one up to kLongestBackOff.
    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kLongestBackOff{600};
    // Peers whose wrong codes are remembered at once. A peer that is held back is never
    // forgotten to make room.
    static constexpr int kMostPeers = 4096;
    static constexpr std::chrono::seconds kCooldownAfterRefusal{30};

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    void trust(const QString& peer);
    bool isKnown(const QString& peer) const;
    bool isHeldBack(const QString& peer, Clock::time_point now) const;
    bool mayCompare(const QString& peer, const QString& given, const QString& stored,
        Clock::time_point now) const;
    void recordRightCode(const QString& peer);
    void recordWrongCode(const QString& peer, Clock::time_point now);
    bool makeRoomForAPeer(Clock::time_point now);
    void forgetOld(Clock::time_point now);

    PairingRecord m_record;
    // Codes already compared and found wrong: sending one again tells nothing, so it costs
    // nothing either. At most as many as the wrong codes allowed.
    QSet<QString> m_knownWrong;
    QHash<QString, Failures> m_failures;
    bool m_prompting = false;
    QHash<QString, Clock::time_point> m_refusedUntil;
};
