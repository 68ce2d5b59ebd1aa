#include "phonelink/pairing_guard.h"

#include <algorithm>
#include <utility>

#include <QRandomGenerator>

using namespace std::chrono_literals;

PairingGuard::PairingGuard(PairingRecord record)
    : m_record(std::move(record)) {
}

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

bool PairingGuard::checkCode(const QString& peer, const std::optional<QString>& given,
    const QString& stored, Clock::time_point now) {
    forgetOld(now);
    bool right = false;
    if (given && mayCompare(peer, *given, stored, now)) {
        right = sameCode(*given, stored);
        if (!right) {
            ++(isKnown(peer) ? m_record.wrongFromKnownPeers : m_record.wrongFromNewPeers);
            m_knownWrong.insert(*given);
        }
    }
    if (right)
        recordRightCode(peer);
    else
        recordWrongCode(peer, now);
    return right;
}

bool PairingGuard::mayCompare(
    const QString& peer, const QString& given, const QString& stored, Clock::time_point now) const {
    // A code of another length cannot match, and the length of the stored one is no secret.
    if (stored.isEmpty() || given.size() != stored.size() || m_knownWrong.contains(given))
        return false;
    if (isHeldBack(peer, now))
        return false;
    return isKnown(peer) ? m_record.wrongFromKnownPeers < kWrongCodesFromKnownPeers
                         : m_record.wrongFromNewPeers < kWrongCodesFromNewPeers;
}

void PairingGuard::codeReplaced() {
    m_record.wrongFromNewPeers = 0;
    m_record.wrongFromKnownPeers = 0;
    m_knownWrong.clear();
}

void PairingGuard::trust(const QString& peer) {
    // Kept in the order they became known, so that a phone asking again changes nothing to save.
    if (isKnown(peer))
        return;
    m_record.knownPeers.append(peer);
    while (m_record.knownPeers.size() > kMostKnownPeers)
        m_record.knownPeers.removeFirst();
}

bool PairingGuard::refusesNewPeers() const {
    return m_record.wrongFromNewPeers >= kWrongCodesFromNewPeers;
}

bool PairingGuard::isKnown(const QString& peer) const {
    return m_record.knownPeers.contains(peer);
}

bool PairingGuard::isHeldBack(const QString& peer, Clock::time_point now) const {
    const auto found = m_failures.constFind(peer);
    return found != m_failures.cend() && found->blockedUntil > now;
}

void PairingGuard::recordRightCode(const QString& peer) {
    m_failures.remove(peer);
    trust(peer);
}

void PairingGuard::recordWrongCode(const QString& peer, Clock::time_point now) {
    if (!m_failures.contains(peer) && !makeRoomForAPeer(now))
        return; // every remembered peer is held back; the bounds above still hold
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

bool PairingGuard::makeRoomForAPeer(Clock::time_point now) {
    if (m_failures.size() < kMostPeers)
        return true;
    auto quietest = m_failures.end();
    for (auto it = m_failures.begin(); it != m_failures.end(); ++it) {
        if (it->blockedUntil <= now && (quietest == m_failures.end() || it->last < quietest->last))
            quietest = it;
    }
    if (quietest == m_failures.end())
        return false;
    m_failures.erase(quietest);
    return true;
}

void PairingGuard::forgetOld(Clock::time_point now) {
    // A peer quiet for an hour, and no longer held back, starts afresh.
    m_failures.removeIf([now](const auto& entry) {
        return now - entry.value().last >= 1h && entry.value().blockedUntil <= now;
    });
}

bool PairingGuard::mayAsk(const QString& peer, Clock::time_point now) const {
    return !m_prompting && m_refusedUntil.value(peer) <= now;
}

void PairingGuard::promptOpened() {
    m_prompting = true;
}

void PairingGuard::promptClosed(const QString& peer, Answer answer, Clock::time_point now) {
    m_prompting = false;
    m_refusedUntil.removeIf([now](const auto& entry) { return entry.value() <= now; });
    if (answer == Answer::refused)
        m_refusedUntil.insert(peer, now + kCooldownAfterRefusal);
    else if (answer == Answer::allowed)
        trust(peer);
}
