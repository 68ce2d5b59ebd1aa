#include "phonelink/recent_askers.h"

#include <algorithm>

RecentAskers::Asker RecentAskers::ask(
    const QString& peer, const QString& network, Clock::time_point now) {
    auto& entry = touch(peer, network, now);
    const auto known = entry.asker;
    entry.lastAsked = now;
    return known;
}

void RecentAskers::sendAway(const QString& peer, Clock::time_point now) {
    const auto found = m_askers.find(peer);
    if (found != m_askers.end())
        found->asker.sentAway = now;
}

void RecentAskers::prompt(
    const QString& peer, const QString& network, quint64 question, Clock::time_point now) {
    auto& entry = touch(peer, network, now);
    ++entry.asker.prompts;
    m_networks[entry.network].lastQuestion = question;
}

int RecentAskers::askersIn(const QString& network) const {
    const auto found = m_networks.constFind(network);
    return found == m_networks.cend() ? 0 : int(found->oldestFirst.size());
}

quint64 RecentAskers::lastQuestionOf(const QString& network) const {
    const auto found = m_networks.constFind(network);
    return found == m_networks.cend() ? 0 : found->lastQuestion;
}

RecentAskers::Entry& RecentAskers::touch(
    const QString& peer, const QString& network, Clock::time_point now) {
    const auto found = m_askers.find(peer);
    if (found != m_askers.end()) {
        auto& list = m_networks[found->network].oldestFirst;
        list.splice(list.end(), list, found->position);
        if (now - found->lastAsked >= kKept)
            found->asker = {};
        return *found;
    }
    if (askersIn(network) >= kMostPerNetwork)
        forgetOldestOf(network);
    else if (m_askers.size() >= kMost)
        forgetOldestOfFullestNetwork();
    auto& list = m_networks[network].oldestFirst;
    list.push_back(peer);
    return *m_askers.insert(peer, {{}, network, now, std::prev(list.end())});
}

void RecentAskers::forgetOldestOf(const QString& network) {
    const auto found = m_networks.find(network);
    if (found == m_networks.end() || found->oldestFirst.empty())
        return;
    m_askers.remove(found->oldestFirst.front());
    found->oldestFirst.pop_front();
    if (found->oldestFirst.empty())
        m_networks.erase(found);
}

void RecentAskers::forgetOldestOfFullestNetwork() {
    const auto fullest = std::max_element(
        m_networks.cbegin(), m_networks.cend(), [](const Network& a, const Network& b) {
            return a.oldestFirst.size() < b.oldestFirst.size();
        });
    if (fullest != m_networks.cend())
        forgetOldestOf(fullest.key());
}
