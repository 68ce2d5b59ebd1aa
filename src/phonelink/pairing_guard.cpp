/*
 * Guards a pairing code with two kinds of state. The record holds a shared wrong-code count for
 * new peers, one count per known peer, the distinct wrong codes already tried, and the known
 * peers. m_failures holds each peer's recent failures and pause, and it is not part of the record.
 * checkCode does the steps in order: forget stale failures, reject cheaply, test the holds, then
 * compare and record. codeReplaced wipes the counts. allow and trust add known peers up to
 * kMostKnownPeers and drop the oldest peer's count when it falls out.
 */
#include "phonelink/pairing_guard.h"

#include <algorithm>
#include <utility>

#include <QRandomGenerator>
#include <QSet>

using namespace std::chrono_literals;

namespace {
// A count the allowance bounds; one that could not be read stays so.
int keptCount(int count, int allowance) {
    // Counts are clamped to [0, allowance]; kUnreadable passes through unchanged, so heldBackBy
    // can report it.
    return count == PairingRecord::kUnreadable ? count : std::clamp(count, 0, allowance);
}
} // namespace

PairingGuard::PairingGuard(PairingRecord record)
    : m_record(kept(std::move(record))) {
}

PairingRecord PairingGuard::kept(PairingRecord record) {
    record.wrongFromNewPeers = keptCount(record.wrongFromNewPeers, kWrongCodesFromNewPeers);
    QStringList known;
    // The walk goes from the newest end and prepends, so the oldest-first order is kept along with
    // the latest distinct peers. For [a,b,a,c] it keeps [b,a,c].
    for (auto peer = record.knownPeers.crbegin();
         peer != record.knownPeers.crend() && known.size() < kMostKnownPeers; ++peer) {
        if (!known.contains(*peer))
            known.prepend(*peer);
    }
    record.knownPeers = known;
    // Counts of peers no longer known, and counts of zero or below, are dropped.
    record.wrongFromKnownPeers.removeIf(
        [&known](const auto& entry) { return !known.contains(entry.key()) || entry.value() <= 0; });
    for (auto& wrong : record.wrongFromKnownPeers)
        wrong = keptCount(wrong, kWrongCodesPerKnownPeer);
    // The first is the code replaced last, which phones not yet told of the new one still send.
    QSet<QString> seen;
    QStringList wrongCodes;
    // Duplicates are removed keeping the first copy, so the replaced code stays at index 0.
    for (const auto& code : std::as_const(record.wrongCodes)) {
        if (!seen.contains(code)) {
            seen.insert(code);
            wrongCodes.append(code);
        }
    }
    // Trimming starts at index 1, so the replaced code and the newest codes survive. With 3 too
    // many, entries 1 to 3 go.
    if (wrongCodes.size() > kMostWrongCodes)
        wrongCodes.remove(1, wrongCodes.size() - kMostWrongCodes);
    record.wrongCodes = wrongCodes;
    return record;
}

QString PairingGuard::newCode() {
    // bounded gives 0 to 999999; zero padding turns 42 into "000042", so every code is six
    // characters long, and checkCode's length test relies on that.
    const auto number = QRandomGenerator::system()->bounded(1'000'000);
    return QStringLiteral("%1").arg(number, 6, 10, QLatin1Char('0'));
}

bool PairingGuard::sameCode(const QString& given, const QString& stored) {
    const auto a = given.toUtf8();
    const auto b = stored.toUtf8();
    // The loop always covers the stored bytes and reads 0 past the end of the given text, so the
    // time taken depends only on the stored code's length.
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (qsizetype i = 0; i < b.size(); ++i) {
        const auto left = i < a.size() ? static_cast<unsigned char>(a[i]) : 0u;
        difference |= left ^ static_cast<unsigned char>(b[i]);
    }
    return difference == 0 && !b.isEmpty();
}

PairingGuard::Verdict PairingGuard::checkCode(const QString& peer,
    const std::optional<QString>& given, const QString& stored, Clock::time_point now) {
    // Stale failures are forgotten first, so a peer quiet for an hour is not judged on old ones.
    forgetOld(now);
    // A code of another length cannot match, and the length of the stored one is no secret; a
    // code already found wrong tells a guesser nothing new. Neither costs anything.
    if (!given || stored.isEmpty() || given->size() != stored.size()
        || m_record.wrongCodes.contains(*given))
        return Verdict::wrong;
    // Holds are tested only after the cheap rejects, so those never report heldBack.
    if (heldBackBy(peer, now) != HeldBackBy::nothing)
        return Verdict::heldBack;
    if (sameCode(*given, stored)) {
        recordRightCode(peer);
        return Verdict::right;
    }
    // Only compared codes are recorded, so held-back and cheap rejects never raise counts or
    // lengthen pauses.
    recordWrongCode(peer, *given, now);
    return Verdict::wrong;
}

PairingGuard::HeldBackBy PairingGuard::heldBackBy(
    const QString& peer, Clock::time_point now) const {
    const auto wrong
        = isKnown(peer) ? m_record.wrongFromKnownPeers.value(peer) : m_record.wrongFromNewPeers;
    if (wrong == PairingRecord::kUnreadable)
        return HeldBackBy::unreadableCount;
    if (wrong >= (isKnown(peer) ? kWrongCodesPerKnownPeer : kWrongCodesFromNewPeers))
        return HeldBackBy::spentAllowance;
    return isPaused(peer, now) ? HeldBackBy::pause : HeldBackBy::nothing;
}

std::optional<PairingGuard::Clock::time_point> PairingGuard::pausedUntil(
    const QString& peer, Clock::time_point now) const {
    if (!isPaused(peer, now))
        return std::nullopt;
    return m_failures.value(peer).blockedUntil;
}

void PairingGuard::codeReplaced(const QString& oldCode) {
    // Counts, the wrong-code list and pauses all restart; the old code is then the only entry, so
    // checkCode rejects it before comparing.
    m_record.wrongFromNewPeers = 0;
    m_record.wrongFromKnownPeers.clear();
    m_record.wrongCodes.clear();
    m_failures.clear();
    if (!oldCode.isEmpty())
        m_record.wrongCodes.append(oldCode);
}

void PairingGuard::allow(const QString& peer) {
    m_failures.remove(peer);
    m_record.wrongFromKnownPeers.remove(peer);
    trust(peer);
}

void PairingGuard::trust(const QString& peer) {
    // Kept in the order they became known, so that a phone asking again changes nothing to save.
    if (isKnown(peer))
        return;
    m_record.knownPeers.append(peer);
    // Once past the cap, the oldest known peers go along with their wrong-code counts.
    while (m_record.knownPeers.size() > kMostKnownPeers)
        m_record.wrongFromKnownPeers.remove(m_record.knownPeers.takeFirst());
}

bool PairingGuard::refusesNewPeers() const {
    return m_record.wrongFromNewPeers >= kWrongCodesFromNewPeers;
}

bool PairingGuard::isKnown(const QString& peer) const {
    return m_record.knownPeers.contains(peer);
}

bool PairingGuard::isPaused(const QString& peer, Clock::time_point now) const {
    const auto found = m_failures.constFind(peer);
    return found != m_failures.cend() && found->blockedUntil > now;
}

void PairingGuard::recordRightCode(const QString& peer) {
    m_failures.remove(peer);
    trust(peer);
}

void PairingGuard::recordWrongCode(
    const QString& peer, const QString& given, Clock::time_point now) {
    if (isKnown(peer))
        ++m_record.wrongFromKnownPeers[peer];
    else
        ++m_record.wrongFromNewPeers;
    m_record.wrongCodes.append(given);
    auto& failures = m_failures[peer];
    ++failures.count;
    failures.last = now;
    // 1 s after the fifth wrong code, doubling with each further one.
    if (failures.count >= kFreeAttempts)
        failures.blockedUntil = now + 1s * (1 << (failures.count - kFreeAttempts));
}

void PairingGuard::forgetOld(Clock::time_point now) {
    // A peer quiet for an hour, and no longer held back, starts afresh.
    m_failures.removeIf([now](const auto& entry) {
        // An entry is dropped only when its peer has been quiet for an hour and is not paused now.
        return now - entry.value().last >= 1h && entry.value().blockedUntil <= now;
    });
}
