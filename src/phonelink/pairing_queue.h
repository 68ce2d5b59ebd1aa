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
// so neither a place per network nor the order of arrival can keep room for the user's phone.
// What sets a phone apart is that it keeps asking from one address: sent away, it asks again a
// few seconds later, while a device asking from address after address comes back to any one of
// them at once, after a long while or never. So the line is ordered, and a newcomer takes the
// last place when it comes before whoever holds it, by:
//   1. a peer sent away that asked again a few seconds later, before one that did not;
//   2. a peer the user has been asked about fewer times first;
//   3. a peer alone in its network before one of a network many addresses ask from;
//   4. the network that had a turn longest ago, or none, first;
//   5. the peer that took its place first.
// A device asking from many addresses in the phone's network thus never keeps the phone out
// beyond its second request, nor does one in other networks. A device that came back to each of
// its addresses in the phone's network a few seconds apart would be, to the line, that many
// phones waiting their turn.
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
    void leave(const QString& peer, Clock::time_point now);
    // The user answered about the peer being asked, or the question was withdrawn. Returns the
    // peer to ask about next. Only the user's own refusal holds that peer back for a while; a
    // question withdrawn because the peer left or nobody answered does not.
    std::optional<QString> close(Answer answer, Clock::time_point now);

    static constexpr int kMostPlaces = 8; // the peer being asked about included
    static constexpr std::chrono::seconds kCooldownAfterRefusal{30};
    // A peer sent away that asks again within this span counts as asking again a few seconds
    // later, as a phone told to wait does.
    static constexpr std::chrono::seconds kAskingAgainFrom{2};
    static constexpr std::chrono::seconds kAskingAgainUntil{15};

private:
    struct Place {
        QString peer;
        QString network;
        bool askedAgain;
        int prompts;
        quint64 joined;
    };
    using Rank = std::tuple<bool, int, bool, quint64, quint64>;
    Rank rank(const Place& place) const;
    bool holds(const QString& peer) const;
    void askAbout(Place place, Clock::time_point now);

    std::optional<Place> m_asked;
    QList<Place> m_waiting;
    RecentAskers m_askers;
    quint64 m_questions = 0;
    quint64 m_joined = 0;
    QHash<QString, Clock::time_point> m_refusedUntil;
};
