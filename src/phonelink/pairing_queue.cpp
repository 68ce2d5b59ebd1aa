#include "phonelink/pairing_queue.h"

#include <algorithm>
#include <utility>

PairingQueue::Turn PairingQueue::ask(
    const QString& peer, const QString& network, Clock::time_point now) {
    if (m_refusedUntil.value(peer) > now)
        return Turn::refused;
    if (holds(peer))
        return Turn::later;
    if (m_waiting.size() + (m_asked ? 1 : 0) >= kMostPlaces
        || placesIn(network) >= kMostPlacesPerNetwork)
        return Turn::refused;
    if (m_asked) {
        m_waiting.append({peer, network});
        return Turn::later;
    }
    askAbout({peer, network});
    return Turn::now;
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
    // The network asked about longest ago goes first, a network not asked about yet before any;
    // within a network, the peer that asked first.
    const auto next = std::min_element(
        m_waiting.begin(), m_waiting.end(), [this](const Place& a, const Place& b) {
            return m_lastTurn.value(a.network) < m_lastTurn.value(b.network);
        });
    auto place = *next;
    m_waiting.erase(next);
    askAbout(place);
    return place.peer;
}

int PairingQueue::placesIn(const QString& network) const {
    const auto waiting = std::count_if(m_waiting.begin(), m_waiting.end(),
        [&network](const Place& place) { return place.network == network; });
    return int(waiting) + (m_asked && m_asked->network == network ? 1 : 0);
}

bool PairingQueue::holds(const QString& peer) const {
    return (m_asked && m_asked->peer == peer)
        || std::any_of(m_waiting.begin(), m_waiting.end(),
            [&peer](const Place& place) { return place.peer == peer; });
}

void PairingQueue::askAbout(Place place) {
    m_lastTurn.insert(place.network, ++m_turns);
    // Only networks still in the line are remembered: one that comes back counts as new.
    m_lastTurn.removeIf([this, &place](const auto& entry) {
        return entry.key() != place.network && placesIn(entry.key()) == 0;
    });
    m_asked = std::move(place);
}
