#pragma once

#include <chrono>
#include <optional>
#include <utility>

#include <QHash>
#include <QList>
#include <QString>

#include "phonelink/recent_askers.h"

// The phones asking to pair, of which the user is asked about one at a time while at most a few
// others wait. Peers are named by their address text.
//
// A device can ask from as many addresses as it likes, at any pace, and leave and come back to
// each as often as it likes; a phone may ask again every few seconds, every half minute, or once
// and wait. So the order rests only on what a peer has already had and done, never on its pace:
// the line is ordered, and a newcomer takes the last place when it comes before whoever holds it,
// by
//   1. a peer the user has been asked about fewer times first;
//   2. the peer that began asking earlier first. A peer asks on from its first request while it
//      comes back within RecentAskers::kForgotten, whatever its requests found: leaving, losing
//      its place and finding no room keep its first request, a longer silence does not.
// So while a phone waits in the line, having asked again at any pace up to half a minute or held
// its place, the user is asked before it only about
//   - an address asked about less often than the phone: after a question about the phone that
//     nobody answered, any address not asked about yet, however new;
//   - an address asked about as often as the phone that was already asking when the phone began:
//     each once, as it is then asked about more often.
// A device keeping many addresses asking from before the phone began thus means one question for
// each first: some 250 at most from an IPv4 network's /24, but up to RecentAskers::kMost from
// link-local 169.254/16, which is always served, or from an IPv6 /64, link-local or not (300 such
// addresses meant 300 questions before the phone in the simulation). More than that keep the
// phone from being remembered for as long as they ask on. Typing the code shown on the phone tab
// into the phone pairs it past them.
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
    Outcome ask(const QString& peer, Clock::time_point now);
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

private:
    struct Place {
        QString peer;
        RecentAskers::Asker standing;
    };
    using Rank = std::pair<int, quint64>;
    static Rank rank(const Place& place);
    bool holds(const QString& peer) const;
    void askAbout(Place place);
    void placeEnded(const Place& place, Clock::time_point now);

    std::optional<Place> m_asked;
    QList<Place> m_waiting;
    RecentAskers m_askers;
    QHash<QString, Clock::time_point> m_refusedUntil;
};
