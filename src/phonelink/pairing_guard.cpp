#include "phonelink/pairing_guard.h"

#include <algorithm>

#include <QRandomGenerator>

using namespace std::chrono_literals;

QString PairingGuard::newCode() {
    const auto number = QRandomGenerator::system()->bounded(1'000'000);
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

bool PairingGuard::sameCode(const QString& given, const QString& stored) {
    const auto a = given.toUtf8();
    const auto b = stored.toUtf8();
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto left = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        difference |= left ^ static_cast<unsigned char>(b[i]);
    }
    return difference == 0 && !b.isEmpty();
}

bool PairingGuard::mayCheckCode(const QString& peer, Clock::time_point now) const {
    return !heldBackUntil(peer, now);
}

std::optional<PairingGuard::Clock::time_point> PairingGuard::heldBackUntil(
    const QString& peer, Clock::time_point now) const {
    const auto found = m_failures.constFind(peer);
    if (found == m_failures.cend())
        return std::nullopt;
    auto until = found->blockedUntil;
    if (found->count >= kFreeAttempts) {
        QList<Clock::time_point> recent;
        for (const auto at : m_recentWrong) {
            if (now - at < 1min)
                recent.append(at);
        }
        // Held until enough of the recent wrong codes have left the minute.
        if (recent.size() >= kWrongCodesPerMinute)
            until = std::max(until, recent[recent.size() - kWrongCodesPerMinute] + 1min);
    }
    if (until <= now)
        return std::nullopt;
    return until;
}

void PairingGuard::recordWrongCode(const QString& peer, Clock::time_point now) {
    forgetOld(now);
    m_recentWrong.append(now);
    if (!m_failures.contains(peer) && m_failures.size() >= kMostPeers) {
        const auto quietest = std::min_element(m_failures.cbegin(), m_failures.cend(),
            [](const Failures& a, const Failures& b) { return a.last < b.last; });
        m_failures.remove(quietest.key());
    }
    auto& failures = m_failures[peer];
    ++failures.count;
    failures.last = now;
    if (failures.count >= kFreeAttempts) {
        // 1 s after the fifth wrong code, doubling with each further one.
        const int doublings = std::min(failures.count - kFreeAttempts, 16);
        const auto backOff = std::min<std::chrono::seconds>(1s * (1 << doublings), kLongestBackOff);
        failures.blockedUntil = now + backOff;
    }
}

void PairingGuard::recordRightCode(const QString& peer) {
    m_failures.remove(peer);
}

bool PairingGuard::mayAsk(Clock::time_point now) const {
    return !m_prompting && now >= m_cooldownUntil;
}

void PairingGuard::promptOpened() {
    m_prompting = true;
}

void PairingGuard::promptClosed(bool allowed, Clock::time_point now) {
    m_prompting = false;
    if (!allowed)
        m_cooldownUntil = now + kCooldownAfterRefusal;
}

void PairingGuard::forgetOld(Clock::time_point now) {
    m_recentWrong.removeIf([now](Clock::time_point at) { return now - at >= 1min; });
    // A peer quiet for an hour starts afresh, so the table cannot grow without end.
    m_failures.removeIf([now](const auto& entry) { return now - entry.value().last >= 1h; });
}
