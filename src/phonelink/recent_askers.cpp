#include "phonelink/recent_askers.h"

#include <algorithm>
#include <utility>

RecentAskers::Asker RecentAskers::ask(
    const QString& peer, const QString& network, Clock::time_point now) {
    auto& entry = touch(peer, network, now);
    auto& asker = entry.asker;
    // Each request either found no room or took a place.
    const auto turnedAway = std::exchange(entry.turnedAway, std::nullopt);
    entry.heldPlace = entry.heldPlace || (asker.since != 0 && !turnedAway);
    const auto away = turnedAway ? now - *turnedAway : Clock::duration::max();
    const bool askingOn = away >= kAskingAgainFrom && away <= kAskingAgainUntil;
    asker.steady = askingOn && !entry.heldPlace;
    if (!askingOn)
        asker.since = ++m_requests;
    return asker;
}

void RecentAskers::turnAway(const QString& peer, Clock::time_point now) {
    const auto found = m_askers.find(peer);
    if (found != m_askers.end())
        found->turnedAway = now;
}

void RecentAskers::prompt(const QString& peer, const QString& network, Clock::time_point now) {
    ++touch(peer, network, now).asker.prompts;
}

int RecentAskers::askersIn(const QString& network) const {
    const auto found = m_networks.constFind(network);
    return found == m_networks.cend() ? 0 : int(found->size());
}

RecentAskers::Entry& RecentAskers::touch(
    const QString& peer, const QString& network, Clock::time_point now) {
    const auto found = m_askers.find(peer);
    if (found != m_askers.end()) {
        auto& list = m_networks[found->network];
        list.splice(list.end(), list, found->position);
        if (now - found->lastSeen >= kKept)
            *found = {{}, false, std::nullopt, found->network, now, found->position};
        found->lastSeen = now;
        return *found;
    }
    if (askersIn(network) >= kMostPerNetwork)
        forgetOldestOf(network);
    else if (m_askers.size() >= kMost)
        forgetOldestOfFullestNetwork();
    auto& list = m_networks[network];
    list.push_back(peer);
    return *m_askers.insert(peer, {{}, false, std::nullopt, network, now, std::prev(list.end())});
}

void RecentAskers::forgetOldestOf(const QString& network) {
    const auto found = m_networks.find(network);
    if (found == m_networks.end() || found->empty())
        return;
    m_askers.remove(found->front());
    found->pop_front();
    if (found->empty())
        m_networks.erase(found);
}

void RecentAskers::forgetOldestOfFullestNetwork() {
    const auto fullest = std::max_element(m_networks.cbegin(), m_networks.cend(),
        [](const std::list<QString>& a, const std::list<QString>& b) {
            return a.size() < b.size();
        });
    if (fullest != m_networks.cend())
        forgetOldestOf(fullest.key());
}
