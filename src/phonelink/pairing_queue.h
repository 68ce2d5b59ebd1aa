#pragma once

#include <chrono>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>

// The phones asking to pair, of which the user is asked about one at a time; the others wait
// their turn. Peers are named by their address text, each with its network (an IPv4 /24, an
// IPv6 /64): a device can ask from many addresses of its own network, so a network holds only a
// few places and the networks take turns. A device asking again and again from new addresses
// therefore neither fills the line nor keeps another phone from being asked.
class PairingQueue {
public:
    using Clock = std::chrono::steady_clock;
    enum class Turn { now, later, refused };
    enum class Answer { allowed, refused, withdrawn };

    // now: ask the user about the peer at once. later: it waits (a peer already waiting or being
    // asked about keeps its place). refused: the user has just refused this peer, or no place is
    // left for it.
    Turn ask(const QString& peer, const QString& network, Clock::time_point now);
    // The peer the user is being asked about.
    std::optional<QString> asked() const;
    // A waiting peer went away before its turn.
    void leave(const QString& peer);
    // The user answered about the peer being asked, or the question was withdrawn. Returns the
    // peer to ask about next. Only the user's own refusal holds that peer back for a while; a
    // question withdrawn because the peer left or nobody answered does not.
    std::optional<QString> close(Answer answer, Clock::time_point now);

    static constexpr int kMostPlaces = 8; // the peer being asked about included
    static constexpr int kMostPlacesPerNetwork = 3;
    static constexpr std::chrono::seconds kCooldownAfterRefusal{30};

private:
    struct Place {
        QString peer;
        QString network;
    };
    int placesIn(const QString& network) const;
    bool holds(const QString& peer) const;
    void askAbout(Place place);

    std::optional<Place> m_asked;
    QList<Place> m_waiting; // in the order they asked
    // When each network with a place was last asked about, as a count of questions.
    QHash<QString, quint64> m_lastTurn;
    quint64 m_turns = 0;
    QHash<QString, Clock::time_point> m_refusedUntil;
};
