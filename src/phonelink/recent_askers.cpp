#include "phonelink/recent_askers.h"

#include <algorithm>
#include <utility>

RecentAskers::Asker RecentAskers::ask(
    const QString& peer, const QString& network, Clock::time_point now) {
    auto& asker = touch(peer, network, now).asker;
    if (asker.firstRequest == 0)
        asker.firstRequest = ++m_requests;
    return asker;
}

void RecentAskers::placeEnded(
    const QString& peer, const QString& network, const Asker& standing, Clock::time_point now) {
    auto& entry = touch(peer, network, now);
    if (entry.asker.prompts == 0 && standing.prompts > 0) {
        auto& lists = m_networks[entry.network];
        lists.prompted.splice(lists.prompted.end(), lists.unprompted, entry.position);
    }
    entry.asker = standing;
}

RecentAskers::Entry& RecentAskers::touch(
    const QString& peer, const QString& network, Clock::time_point now) {
    const auto found = m_askers.find(peer);
    if (found != m_askers.end()) {
        auto& lists = m_networks[found->network];
        auto& list = found->asker.prompts > 0 ? lists.prompted : lists.unprompted;
        list.splice(list.end(), list, found->position);
        if (now - found->lastSeen >= kForgotten)
            found->asker.firstRequest = 0;
        found->lastSeen = now;
        return *found;
    }
    const auto kept = m_networks.constFind(network);
    if (kept != m_networks.cend() && kept->size() >= kMostPerNetwork)
        forgetOldestOf(network);
    else if (m_askers.size() >= kMost)
        forgetOldestOfFullestNetwork();
    auto& list = m_networks[network].unprompted;
    list.push_back(peer);
    return *m_askers.insert(peer, {{}, network, now, std::prev(list.end())});
}

void RecentAskers::forgetOldestOf(const QString& network) {
    const auto found = m_networks.find(network);
    if (found == m_networks.end())
        return;
    auto& list = found->unprompted.empty() ? found->prompted : found->unprompted;
    if (list.empty())
        return;
    m_askers.remove(list.front());
    list.pop_front();
    if (found->size() == 0)
        m_networks.erase(found);
}

void RecentAskers::forgetOldestOfFullestNetwork() {
    const auto keeps = [](const Network& network) {
        return std::pair(network.unprompted.size(), network.prompted.size());
    };
    const auto fullest = std::max_element(m_networks.cbegin(), m_networks.cend(),
        [&keeps](const Network& a, const Network& b) { return keeps(a) < keeps(b); });
    if (fullest != m_networks.cend())
        forgetOldestOf(fullest.key());
}
