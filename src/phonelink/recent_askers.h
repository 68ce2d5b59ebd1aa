#pragma once

#include <chrono>
#include <list>
#include <optional>

#include <QHash>
#include <QString>

// The addresses that asked to pair lately, with what the pairing queue weighs them by: when each
// was last sent away without the user being asked, how often the user was asked about it, and
// for each network how many of its addresses asked and when it last had a turn.
//
// Bounded however many addresses ask: a network keeps at most kMostPerNetwork addresses (an IPv4
// /24 has fewer) and all networks together at most kMost, the address that asked longest ago
// going first, from its own network when that is full, else from the network that keeps the
// most. A flood of new addresses in other networks therefore never makes the user's phone
// forgotten, and one in its own network only when that is an IPv6 /64 and the flood brings more
// than kMostPerNetwork new addresses between two of the phone's requests.
class RecentAskers {
public:
    using Clock = std::chrono::steady_clock;
    struct Asker {
        std::optional<Clock::time_point> sentAway;
        int prompts = 0;
    };

    // Notes that the peer asks now; returns what was known of it before.
    Asker ask(const QString& peer, const QString& network, Clock::time_point now);
    // The peer was sent away, or its question ended, without the user letting it in.
    void sendAway(const QString& peer, Clock::time_point now);
    // The user is asked about the peer, the given question of all so far.
    void prompt(
        const QString& peer, const QString& network, quint64 question, Clock::time_point now);
    int askersIn(const QString& network) const;
    // The question the network last had; 0 when it has had none.
    quint64 lastQuestionOf(const QString& network) const;
    int size() const { return int(m_askers.size()); }

    static constexpr int kMostPerNetwork = 1024;
    static constexpr int kMost = 8192;
    // What is older than this is forgotten: a phone asking after so long starts afresh.
    static constexpr std::chrono::minutes kKept{5};

private:
    struct Network {
        std::list<QString> oldestFirst;
        quint64 lastQuestion = 0;
    };
    struct Entry {
        Asker asker;
        QString network;
        Clock::time_point lastAsked;
        std::list<QString>::iterator position;
    };
    Entry& touch(const QString& peer, const QString& network, Clock::time_point now);
    void forgetOldestOf(const QString& network);
    void forgetOldestOfFullestNetwork();

    QHash<QString, Entry> m_askers;
    QHash<QString, Network> m_networks;
};
