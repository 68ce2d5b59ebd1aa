#pragma once

#include <chrono>
#include <optional>
#include <tuple>

#include <QHash>
#include <QList>
#include <QString>

#include "phonelink/recent_askers.h"

// The phones asking to pair, of which the user is asked about one at a time while at most a few
// others wait. Peers are named by their address text, each with its network (an IPv4 /24, an
// IPv6 /64).
//
// A device can ask from as many addresses as it likes, in the phone's own network or in several,
// and come back to each as often as it likes, so no bonus for coming back may outweigh having been
// asked about or having waited. What sets a phone apart is that it asks from one address and,
// finding no room, asks again a few seconds later. So the line is ordered, and a newcomer takes
// the last place when it comes before whoever holds it, by:
//   1. a peer the user has been asked about fewer times first;
//   2. a steady peer first: one that has not held a place lately and asked again a few seconds
//      after each time it found no room;
//   3. the peer asking since the earliest request first. A peer asks on from its request while it
//      asks again a few seconds after each time it found no room; when its place or question
//      ends (it left, lost the place, or the user answered or nobody did), it starts over.
// Leaving and coming back thus never moves a peer ahead of one that waited and has been asked
// about no more often. And:
//   - an address that keeps coming back, however soon or late after each answer, is asked about
//     at most once before a phone that has not been asked about yet (the count of questions about
//     an address outlasts everything else kept of it);
//   - a phone that found no room and asked again comes before every place held by a device asking
//     from address after address, and its request before any the device makes later: whatever
//     the device's pace and networks, the phone is asked about within two questions of its first
//     request, unless the device's addresses each come back a few seconds after finding no room.
// A device whose N addresses do that is, to the line, N phones, and each may be asked about once
// before the user's.
class PairingQueue {
public:
    using Clock = std::chrono::steady_clock;
    enum class Turn { now, later, refused };
    enum class Answer { allowed, refused, withdrawn };
    struct Outcome {
        Turn turn;
        // A waiting peer that lost its place to this one.
        std::optional<QString> displaced;
    };

    // now: ask the user about the peer at once. later: it waits (a peer already waiting or being
    // asked about keeps its place). refused: the user has just refused this peer, or every
    // place is held by a peer that comes before it.
    Outcome ask(const QString& peer, const QString& network, Clock::time_point now);
    // The peer the user is being asked about.
    std::optional<QString> asked() const;
    // A waiting peer went away before its turn.
    void leave(const QString& peer);
    // The user answered about the peer being asked, or the question was withdrawn. Returns the
    // peer to ask about next. Only the user's own refusal holds that peer back for a while; a
    // question withdrawn because the peer left or nobody answered does not.
    std::optional<QString> close(Answer answer, Clock::time_point now);

    static constexpr int kMostPlaces = 8; // the peer being asked about included
    static constexpr std::chrono::seconds kCooldownAfterRefusal{30};

private:
    struct Place {
        QString peer;
        QString network;
        RecentAskers::Asker standing;
    };
    using Rank = std::tuple<int, bool, quint64>;
    static Rank rank(const Place& place);
    bool holds(const QString& peer) const;
    void askAbout(Place place, Clock::time_point now);

    std::optional<Place> m_asked;
    QList<Place> m_waiting;
    RecentAskers m_askers;
    QHash<QString, Clock::time_point> m_refusedUntil;
};
