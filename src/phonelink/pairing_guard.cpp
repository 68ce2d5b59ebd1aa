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
    const auto recent = std::count_if(m_recentWrong.begin(), m_recentWrong.end(),
        [now](Clock::time_point at) { return now - at < 1min; });
    if (recent >= kWrongCodesPerMinute)
        return false;
    const auto found = m_failures.constFind(peer);
    return found == m_failures.cend() || now >= found->blockedUntil;
}

void PairingGuard::recordWrongCode(const QString& peer, Clock::time_point now) {
    forgetOld(now);
    m_recentWrong.append(now);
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
