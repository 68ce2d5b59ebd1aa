#include "phonelink/pairing_queue.h"

#include <algorithm>
#include <utility>

PairingQueue::Outcome PairingQueue::ask(
    const QString& peer, const QString& network, Clock::time_point now) {
    if (m_refusedUntil.value(peer) > now)
        return {Turn::refused, std::nullopt};
    if (holds(peer))
        return {Turn::later, std::nullopt};
    const Place place{peer, network, m_askers.ask(peer, network, now)};
    if (!m_asked) {
        askAbout(place, now);
        return {Turn::now, std::nullopt};
    }
    std::optional<QString> displaced;
    if (m_waiting.size() + 1 >= kMostPlaces) {
        const auto last = std::max_element(m_waiting.begin(), m_waiting.end(),
            [](const Place& a, const Place& b) { return rank(a) < rank(b); });
        if (rank(place) > rank(*last)) {
            m_askers.turnAway(peer, now);
            return {Turn::refused, std::nullopt};
        }
        displaced = last->peer;
        m_waiting.erase(last);
    }
    m_waiting.append(place);
    return {Turn::later, displaced};
}

std::optional<QString> PairingQueue::asked() const {
    return m_asked ? std::optional(m_asked->peer) : std::nullopt;
}

void PairingQueue::leave(const QString& peer) {
    m_waiting.removeIf([&peer](const Place& place) { return place.peer == peer; });
}

std::optional<QString> PairingQueue::close(Answer answer, Clock::time_point now) {
    if (!m_asked)
        return std::nullopt;
    const auto peer = std::exchange(m_asked, std::nullopt)->peer;
    m_refusedUntil.removeIf([now](const auto& entry) { return entry.value() <= now; });
    if (answer == Answer::refused)
        m_refusedUntil.insert(peer, now + kCooldownAfterRefusal);
    if (m_waiting.isEmpty())
        return std::nullopt;
    const auto next = std::min_element(m_waiting.begin(), m_waiting.end(),
        [](const Place& a, const Place& b) { return rank(a) < rank(b); });
    auto place = *next;
    m_waiting.erase(next);
    askAbout(place, now);
    return place.peer;
}

PairingQueue::Rank PairingQueue::rank(const Place& place) {
    return {place.standing.prompts, !place.standing.steady, place.standing.since};
}

bool PairingQueue::holds(const QString& peer) const {
    return (m_asked && m_asked->peer == peer)
        || std::any_of(m_waiting.begin(), m_waiting.end(),
            [&peer](const Place& place) { return place.peer == peer; });
}

void PairingQueue::askAbout(Place place, Clock::time_point now) {
    m_askers.prompt(place.peer, place.network, now);
    m_asked = std::move(place);
}
