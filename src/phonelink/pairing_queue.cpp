/*
 * Holds one peer being asked about (m_asked) and a waiting list, ordered by rank: times asked
 * about, then first request, lowest first. ask notes each request in m_askers, then either asks at
 * once, seats the peer, or refuses it. close ends the current question, starts the cooldown on a
 * refusal, and promotes the best-ranked waiting peer. Every place that ends, by leaving,
 * displacement or close, hands its standing back to m_askers through placeEnded.
 */
#include "phonelink/pairing_queue.h"

#include <algorithm>
#include <utility>

PairingQueue::Outcome PairingQueue::ask(const QString& peer, Clock::time_point now) {
    // A peer already seated is not noted again, so repeating a request changes neither its
    // standing nor its place.
    if (holds(peer))
        return {Turn::later, std::nullopt};
    // Noted even while held back, so that it asks on.
    const Place place{peer, m_askers.ask(peer, now)};
    if (m_refusedUntil.value(peer) > now)
        return {Turn::refused, std::nullopt};
    if (!m_asked) {
        askAbout(place);
        return {Turn::now, std::nullopt};
    }
    std::optional<QString> displaced;
    // Seven waiting plus the one being asked fill all eight places; the newcomer must rank before
    // the worst waiting peer, and on a tie it takes that place.
    if (m_waiting.size() + 1 >= kMostPlaces) {
        const auto last = std::max_element(m_waiting.begin(), m_waiting.end(),
            [](const Place& a, const Place& b) { return rank(a) < rank(b); });
        if (rank(place) > rank(*last))
            return {Turn::refused, std::nullopt};
        displaced = last->peer;
        // The displaced peer's standing goes back to m_askers, so its first request holds if it
        // asks again.
        placeEnded(*last, now);
        m_waiting.erase(last);
    }
    m_waiting.append(place);
    return {Turn::later, displaced};
}

std::optional<QString> PairingQueue::asked() const {
    return m_asked ? std::optional(m_asked->peer) : std::nullopt;
}

void PairingQueue::leave(const QString& peer, Clock::time_point now) {
    m_waiting.removeIf([&](const Place& place) {
        if (place.peer != peer)
            return false;
        placeEnded(place, now);
        return true;
    });
}

std::optional<QString> PairingQueue::close(Answer answer, Clock::time_point now) {
    if (!m_asked)
        return std::nullopt;
    const auto ended = *std::exchange(m_asked, std::nullopt);
    placeEnded(ended, now);
    // Expired refusals are pruned only here, when a question closes.
    m_refusedUntil.removeIf([now](const auto& entry) { return entry.value() <= now; });
    if (answer == Answer::refused)
        m_refusedUntil.insert(ended.peer, now + kCooldownAfterRefusal);
    if (m_waiting.isEmpty())
        return std::nullopt;
    // min_element takes the lowest rank, and the first of equals.
    const auto next = std::min_element(m_waiting.begin(), m_waiting.end(),
        [](const Place& a, const Place& b) { return rank(a) < rank(b); });
    auto place = *next;
    m_waiting.erase(next);
    askAbout(place);
    return place.peer;
}

PairingQueue::Rank PairingQueue::rank(const Place& place) {
    return {place.standing.prompts, place.standing.firstRequest};
}

bool PairingQueue::holds(const QString& peer) const {
    return (m_asked && m_asked->peer == peer)
        || std::any_of(m_waiting.begin(), m_waiting.end(),
            [&peer](const Place& place) { return place.peer == peer; });
}

void PairingQueue::askAbout(Place place) {
    // The count rises when the user is asked, so after an unanswered question this peer ranks
    // behind any peer not yet asked about.
    ++place.standing.prompts;
    m_asked = std::move(place);
}

void PairingQueue::placeEnded(const Place& place, Clock::time_point now) {
    m_askers.placeEnded(place.peer, place.standing, now);
}
