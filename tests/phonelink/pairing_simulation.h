#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "phonelink/pairing_queue.h"

// The pairing queue over an hour of simulated time, in steps of 10 ms, with the user's phone and
// devices asking to pair, each on a clock of its own. A request that gets a place is held until
// it is answered. The user is away (each question is withdrawn after its minute) or refuses each
// question after 5 s.
class PairingSimulation {
public:
    using Clock = PairingQueue::Clock;
    enum class User { away, refusing };
    struct Result {
        // The questions the user saw from the phone's first request to the one about the phone,
        // that one included; 0 if the phone was never asked about.
        int questionsUntilThePhone = 0;
        // How often each other peer was asked about in that time.
        QHash<QString, int> askedBeforeThePhone;
    };

    // A peer that asks first `first` into the run and again `again` after each answer, or
    // `afterQuestion` after the end of a question about it when that is given. When `leavesAfter`
    // is given, it gives up a place it got after that long, and asks again `again` later.
    struct Pace {
        Clock::duration again;
        std::optional<Clock::duration> leavesAfter = std::nullopt;
        std::optional<Clock::duration> afterQuestion = std::nullopt;
    };
    void reAsker(const QString& peer, Clock::duration first, Pace pace);
    // A device asking from address(n) for its nth request, `perSecond` requests a second from
    // `first` into the run, whatever the answers.
    void rotator(
        std::function<QString(int request)> address, double perSecond, Clock::duration first);

    // The phone asks first `first` into the run and, sent away, asks again 3 s later; it waits
    // while it holds a place.
    Result run(const QString& phone, Clock::duration first, User user);

private:
    struct ReAsker {
        QString peer;
        Pace pace;
        std::optional<Clock::time_point> asks;
        std::optional<Clock::time_point> leaves;
    };
    struct Rotator {
        std::function<QString(int)> address;
        double perSecond;
        Clock::duration first;
        int requests = 0;
    };
    QList<ReAsker> m_reAskers;
    QList<Rotator> m_rotators;
};
