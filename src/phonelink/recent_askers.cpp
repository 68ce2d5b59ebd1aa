/*
 * Remembers recent pairing askers by address; each entry also sits in one of two
 * least-recently-seen lists and, while never prompted, in a map ordered by first request. Both
 * public calls first drop silent unprompted entries, then store through keep, which evicts via
 * makeRoomFor; forget unlinks an entry from every structure at once.
 */
#include "phonelink/recent_askers.h"

RecentAskers::Asker RecentAskers::ask(const QString& peer, Clock::time_point now) {
    // Done first, so a never-prompted peer silent past kForgotten is looked up as new and gets a
    // fresh request number.
    forgetSilent(now);
    const auto found = m_askers.find(peer);
    if (found == m_askers.end()) {
        const Asker asker{0, ++m_requests};
        keep(peer, asker, now);
        return asker;
    }
    // Only one the user was asked about is kept through a longer silence.
    if (now - found->lastSeen >= kForgotten)
        found->asker.firstRequest = ++m_requests;
    auto& seen = found->asker.prompts > 0 ? m_prompted : m_unprompted;
    // Moving it to the back keeps the least recently seen address at the front; splice leaves the
    // stored iterator valid.
    seen.splice(seen.end(), seen, found->seen);
    found->lastSeen = now;
    return found->asker;
}

void RecentAskers::placeEnded(const QString& peer, const Asker& standing, Clock::time_point now) {
    forgetSilent(now);
    // A place may outlast the memory of the request that took it.
    if (const auto found = m_askers.find(peer); found != m_askers.end())
        forget(found);
    // Re-kept rather than updated, so an entry whose prompts grew moves to the prompted list and
    // leaves the map; when full it may not be kept at all.
    keep(peer, standing, now);
}

void RecentAskers::forgetSilent(Clock::time_point now) {
    while (!m_unprompted.empty()) {
        const auto oldest = m_askers.find(m_unprompted.front());
        if (now - oldest->lastSeen < kForgotten)
            return;
        forget(oldest);
    }
}

void RecentAskers::keep(const QString& peer, const Asker& asker, Clock::time_point now) {
    if (m_askers.size() >= kMost && !makeRoomFor(asker))
        return;
    auto& seen = asker.prompts > 0 ? m_prompted : m_unprompted;
    seen.push_back(peer);
    if (asker.prompts == 0)
        m_unpromptedByFirstRequest.emplace(asker.firstRequest, peer);
    m_askers.insert(peer, {asker, now, std::prev(seen.end())});
}

bool RecentAskers::makeRoomFor(const Asker& asker) {
    if (m_unpromptedByFirstRequest.empty()) {
        forget(m_askers.find(m_prompted.front()));
        return true;
    }
    const auto latest = std::prev(m_unpromptedByFirstRequest.end());
    // E.g. with the latest kept at 500, an unprompted newcomer numbered 501 is refused, while one
    // numbered 20 evicts it.
    if (asker.prompts == 0 && asker.firstRequest > latest->first)
        return false;
    forget(m_askers.find(latest->second));
    return true;
}

void RecentAskers::forget(Entries::iterator entry) {
    if (entry->asker.prompts > 0) {
        m_prompted.erase(entry->seen);
    } else {
        m_unpromptedByFirstRequest.erase(entry->asker.firstRequest);
        m_unprompted.erase(entry->seen);
    }
    m_askers.erase(entry);
}
