#pragma once

#include <chrono>
#include <list>
#include <map>

#include <QHash>
#include <QString>

// The addresses that asked to pair lately, with what the pairing queue weighs them by: how often
// the user was asked about each, and the request with which it began asking.
//
// An address asks on from its first request for as long as it comes back within kForgotten,
// counted from its last request or from the end of its place in the line (it left, lost the
// place, or its question ended), whatever its requests found: leaving, losing a place, finding
// no room and coming back keep its first request. After a longer silence it begins afresh with
// its next request, so having asked long ago holds no earlier request for later. How often the
// user was asked about it outlasts everything else kept of it, so coming back later never makes
// it new.
//
// At most kMost addresses are kept, whatever their networks. One never asked about that has been
// silent for kForgotten has nothing left worth keeping and goes. When the others fill the memory,
// of those never asked about the one that began asking latest makes way, or a newcomer that began
// later still is not kept; those asked about make way, least recently seen first, only when
// nothing else is kept. An address not kept begins afresh with each request, after every address
// kept. So a flood of new addresses, in any network, never makes an address forgotten that began
// asking before the flood and asks on, nor one asked about new again. Only more than kMost
// addresses that began earlier and ask on keep an address from being kept, for as long as they
// ask on, and each of them is asked about before it. Full, with the longest IPv6 address texts,
// it held 11.3 MB after three minutes of 2,000 new addresses a second and 12.8 MB after two hours.
class RecentAskers {
public:
    using Clock = std::chrono::steady_clock;
    struct Asker {
        int prompts = 0;
        // The request with which it began asking; later requests have higher numbers.
        quint64 firstRequest = 0;
    };

    // Notes that the peer asks now; returns how it stands.
    Asker ask(const QString& peer, Clock::time_point now);
    // The peer's place in the line ended now; `standing` is how it stood there, with the
    // question about it, if there was one, counted.
    void placeEnded(const QString& peer, const Asker& standing, Clock::time_point now);
    int size() const { return int(m_askers.size()); }

    // Longer than a phone waits before asking again, up to half a minute, with room to spare.
    static constexpr std::chrono::minutes kForgotten{1};
    // 600 new addresses a second for a minute.
    static constexpr int kMost = 36'000;

private:
    struct Entry {
        Asker asker;
        Clock::time_point lastSeen; // it asked, or its place ended
        std::list<QString>::iterator seen; // its place among those of its kind
    };
    using Entries = QHash<QString, Entry>;
    void forgetSilent(Clock::time_point now);
    void keep(const QString& peer, const Asker& asker, Clock::time_point now);
    // The memory is full: makes room for an address standing so, unless it is the one to go.
    // Whether it may be kept.
    bool makeRoomFor(const Asker& asker);
    void forget(Entries::iterator entry);

    Entries m_askers;
    // Least recently seen first: those the user was never asked about, and those it was.
    std::list<QString> m_unprompted;
    std::list<QString> m_prompted;
    // Those the user was never asked about, by the request with which they began asking.
    std::map<quint64, QString> m_unpromptedByFirstRequest;
    quint64 m_requests = 0;
};
