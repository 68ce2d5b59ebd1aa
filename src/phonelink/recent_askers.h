#pragma once

#include <chrono>
#include <list>
#include <optional>

#include <QHash>
#include <QString>

// The addresses that asked to pair lately, with what the pairing queue weighs them by: how often
// the user was asked about each, and since which request it has been asking without a break.
//
// An address asks without a break while it asks again a few seconds after each time it found no
// room, as a phone does, and is then steady. Asking again sooner or later, or after it held a
// place (its question ended, it left, or it lost the place), starts it over with its new
// request; once it has held a place, it is not steady again until it is forgotten. Where it
// stands in asking is forgotten kForgotten after it was last seen; how often the user was asked
// about it is not, so coming back later never makes it new again.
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
        // The request it has been asking since without a break; later requests have higher
        // numbers.
        quint64 since = 0;
        bool steady = false;
    };

    // Notes that the peer asks now; returns how it stands.
    Asker ask(const QString& peer, const QString& network, Clock::time_point now);
    // The peer asked and found no room.
    void turnAway(const QString& peer, Clock::time_point now);
    // The user is asked about the peer.
    void prompt(const QString& peer, const QString& network, Clock::time_point now);
    int size() const { return int(m_askers.size()); }

    // A peer turned away that asks again within this span asks again as a phone does.
    static constexpr std::chrono::seconds kAskingAgainFrom{2};
    static constexpr std::chrono::seconds kAskingAgainUntil{6};
    // Room for 600 new addresses a second in a phone's network between two of its requests.
    static constexpr int kMostPerNetwork = 4096;
    static constexpr int kMost = 8192;
    // A phone asking after so long starts afresh, though with the questions it had.
    static constexpr std::chrono::minutes kForgotten{5};

private:
    struct Network {
        // Oldest first: those the user was never asked about, and those it was.
        std::list<QString> unprompted;
        std::list<QString> prompted;
        int size() const { return int(unprompted.size() + prompted.size()); }
    };
    struct Entry {
        Asker asker;
        bool heldPlace = false;
        std::optional<Clock::time_point> turnedAway; // its last request found no room then
        QString network;
        Clock::time_point lastSeen; // it asked, or the user was asked about it
        std::list<QString>::iterator position;
    };
    Entry& touch(const QString& peer, const QString& network, Clock::time_point now);
    void forgetOldestOf(const QString& network);
    void forgetOldestOfFullestNetwork();

    QHash<QString, Entry> m_askers;
    QHash<QString, Network> m_networks;
    quint64 m_requests = 0;
};
