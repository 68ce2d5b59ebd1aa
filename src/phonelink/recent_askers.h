#pragma once

#include <chrono>
#include <list>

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
// Bounded however many addresses ask: a network keeps at most kMostPerNetwork addresses (an IPv4
// /24 has fewer) and all networks together at most kMost. What goes first is the address seen
// longest ago of those the user was never asked about, from its own network when that is full,
// else from the network that keeps the most of them; the addresses the user was asked about go
// only when a network keeps nothing else. A device asking from new addresses thus never makes an
// address it was asked about new again, a flood in other networks never makes the user's phone
// forgotten, and one in the phone's own network only when that is an IPv6 /64 and the flood
// brings more than kMostPerNetwork new addresses between two of the phone's requests.
class RecentAskers {
public:
    using Clock = std::chrono::steady_clock;
    struct Asker {
        int prompts = 0;
        // The request with which it began asking; later requests have higher numbers.
        quint64 firstRequest = 0;
    };

    // Notes that the peer asks now; returns how it stands.
    Asker ask(const QString& peer, const QString& network, Clock::time_point now);
    // The peer's place in the line ended now; `standing` is how it stood there, with the
    // question about it, if there was one, counted.
    void placeEnded(
        const QString& peer, const QString& network, const Asker& standing, Clock::time_point now);
    int size() const { return int(m_askers.size()); }

    // Longer than a phone waits before asking again, up to half a minute, with room to spare.
    static constexpr std::chrono::minutes kForgotten{1};
    // Room for 600 new addresses a second in a phone's network between two of its requests half
    // a minute apart.
    static constexpr int kMostPerNetwork = 18'000;
    static constexpr int kMost = 2 * kMostPerNetwork;

private:
    struct Network {
        // Oldest first: those the user was never asked about, and those it was.
        std::list<QString> unprompted;
        std::list<QString> prompted;
        int size() const { return int(unprompted.size() + prompted.size()); }
    };
    struct Entry {
        Asker asker;
        QString network;
        Clock::time_point lastSeen; // it asked, or its place ended
        std::list<QString>::iterator position;
    };
    // Its entry, seen now: a new one, or one that begins afresh after a long silence, has no
    // first request yet.
    Entry& touch(const QString& peer, const QString& network, Clock::time_point now);
    void forgetOldestOf(const QString& network);
    void forgetOldestOfFullestNetwork();

    QHash<QString, Entry> m_askers;
    QHash<QString, Network> m_networks;
    quint64 m_requests = 0;
};
