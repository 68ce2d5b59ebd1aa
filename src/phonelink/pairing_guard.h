#pragma once

#include <chrono>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>

// Guards the pairing code against guessing and the user against a flood of pairing prompts.
// Peers are named by their address text.
class PairingGuard {
public:
    using Clock = std::chrono::steady_clock;

    // Six decimal digits from the system's random source.
    static QString newCode();
    // Compares in time that does not depend on where the texts differ. An empty stored code
    // matches nothing.
    static bool sameCode(const QString& given, const QString& stored);

    // Whether a code from the peer is checked now. While it is not, every code counts as wrong.
    bool mayCheckCode(const QString& peer, Clock::time_point now) const;
    // Until when the peer's codes are not checked: while its own back-off runs, and, once it
    // has used its free attempts, while wrong codes from all peers together pass the rate
    // limit. A peer with fewer wrong codes of its own is never held back by others.
    std::optional<Clock::time_point> heldBackUntil(
        const QString& peer, Clock::time_point now) const;
    void recordWrongCode(const QString& peer, Clock::time_point now);
    void recordRightCode(const QString& peer);

    // Whether a pairing prompt may open now: none is open and no refusal is recent.
    bool mayAsk(Clock::time_point now) const;
    void promptOpened();
    void promptClosed(bool allowed, Clock::time_point now);

    static constexpr int kFreeAttempts = 5;
    static constexpr std::chrono::seconds kLongestBackOff{600};
    static constexpr int kWrongCodesPerMinute = 20; // across all peers
    // Peers remembered at once; past it the one quiet longest is forgotten.
    static constexpr int kMostPeers = 4096;
    static constexpr std::chrono::seconds kCooldownAfterRefusal{30};

private:
    struct Failures {
        int count = 0;
        Clock::time_point last;
        Clock::time_point blockedUntil;
    };
    void forgetOld(Clock::time_point now);

    QHash<QString, Failures> m_failures;
    QList<Clock::time_point> m_recentWrong;
    bool m_prompting = false;
    Clock::time_point m_cooldownUntil;
};
