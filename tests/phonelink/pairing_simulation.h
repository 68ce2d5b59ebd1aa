#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include "phonelink/pairing_queue.h"

// The pairing queue over simulated time, in steps of 10 ms, with the user's phone and devices
// asking to pair, each on a clock of its own. A request that gets a place is held until it is
// answered. The user is away (each question is withdrawn after its minute) or refuses each
// question after 5 s.
class PairingSimulation {
public:
    using Clock = PairingQueue::Clock;
    enum class User { away, refusing };

    // The user's phone. It asks first `first` into the run and waits while it holds a place; sent
    // away (no room, its place lost, or its question ended), it asks again `again` later, or
    // never when that is not given.
    struct Phone {
        QString address;
        Clock::duration first = std::chrono::seconds(10);
        std::optional<Clock::duration> again = std::chrono::seconds(3);
        // Nobody answers its first question, whatever the user does with the others, and the run
        // goes on to its second.
        bool firstQuestionUnanswered = false;
    };
    struct Result {
        // The questions the user saw from the phone's first request to the one about the phone
        // the run waits for, that one included; 0 if more questions than the run allowed came
        // first.
        int questionsUntilThePhone = 0;
        // How often each other peer was asked about in that time.
        QHash<QString, int> askedBeforeThePhone;
        // The addresses asked about while the phone waited in the line that first asked after
        // the phone and had been asked about no less often than it: the order lets none through.
        QStringList askedBeforeThePhoneOutOfOrder;
        // How often the phone lost a place it had found.
        int placesThePhoneLost = 0;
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

    // Runs until the question about the phone it waits for, or until more than `mostQuestions`
    // questions came from the phone's first request on without it (at most eight simulated
    // hours).
    Result run(const Phone& phone, User user, int mostQuestions);

private:
    struct ReAsker {
        QString peer;
        std::optional<Clock::duration> again;
        std::optional<Clock::duration> leavesAfter;
        std::optional<Clock::duration> afterQuestion;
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
