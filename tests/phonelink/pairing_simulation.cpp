/*
 * Plays the pairing queue forward over simulated time to count the questions the user sees before
 * the one about their phone. reAsker and rotator only record peers. run copies them, adds the
 * phone as one more re-asker and steps a clock by 10 ms. At each step it lets rotators and
 * re-askers ask through a fresh PairingQueue, then ends the current question after 5 s for a
 * refusing user or 60 s otherwise. Local lambdas share the run's counters: ask feeds the queue,
 * questionAbout tallies a question as it starts, and answered sets when a sent-away peer asks
 * next.
 */
#include "pairing_simulation.h"

using namespace std::chrono_literals;

namespace {

// Long enough for any case's questions with nobody answering.
constexpr auto kLongestRun = 8h;

} // namespace

void PairingSimulation::reAsker(const QString& peer, Clock::duration first, Pace pace) {
    // The first ask falls `first` after the clock's zero point; no leave time is set until the
    // peer gets a place.
    m_reAskers.append({peer, pace.again, pace.leavesAfter, pace.afterQuestion,
        Clock::time_point() + first, std::nullopt});
}

void PairingSimulation::rotator(
    std::function<QString(int request)> address, double perSecond, Clock::duration first) {
    m_rotators.append({std::move(address), perSecond, first});
}

PairingSimulation::Result PairingSimulation::run(const Phone& phone, User user, int mostQuestions) {
    const auto start = Clock::time_point();
    const auto phoneFirstAsks = start + phone.first;
    auto reAskers = m_reAskers;
    // The phone never leaves on its own and has no afterQuestion wait, so after any answer it asks
    // again after `again`, or never.
    reAskers.append(
        {phone.address, phone.again, std::nullopt, std::nullopt, phoneFirstAsks, std::nullopt});
    auto rotators = m_rotators;
    PairingQueue queue;
    Result result;
    // With its first question left unanswered, the run waits for the phone's second question
    // instead.
    const int phoneQuestionAwaited = phone.firstQuestionUnanswered ? 2 : 1;
    Clock::time_point askedSince;
    QHash<QString, quint64> firstRequest; // in the order of all requests
    quint64 requests = 0;
    QHash<QString, int> questions;
    bool phoneWaits = false;
    bool phoneAwaitedAsked = false;

    const auto answered = [&](const QString& peer, Clock::time_point now, bool questionEnded) {
        if (peer == phone.address)
            phoneWaits = false;
        for (auto& reAsker : reAskers) {
            if (reAsker.peer == peer) {
                const auto wait = questionEnded && reAsker.afterQuestion ? reAsker.afterQuestion
                                                                         : reAsker.again;
                // Without a wait the peer never asks again; clearing `leaves` stops a peer that
                // was sent away from leaving a place it no longer holds.
                reAsker.asks = wait ? std::optional(now + *wait) : std::nullopt;
                reAsker.leaves.reset();
            }
        }
    };
    const auto questionAbout = [&](const QString& peer, Clock::time_point now) {
        askedSince = now;
        // Questions that start before the phone's first request are not counted in the result.
        const bool counted = now >= phoneFirstAsks;
        if (peer == phone.address) {
            phoneWaits = false;
            phoneAwaitedAsked = questions.value(peer) + 1 == phoneQuestionAwaited;
        } else {
            // Out of order: the phone waits, this peer first asked after the phone did, and it has
            // been asked about at least as often as the phone.
            if (phoneWaits && firstRequest.value(peer) > firstRequest.value(phone.address)
                && questions.value(peer) >= questions.value(phone.address))
                result.askedBeforeThePhoneOutOfOrder.append(peer);
            if (counted)
                ++result.askedBeforeThePhone[peer];
        }
        ++questions[peer];
        result.questionsUntilThePhone += counted;
    };
    const auto ask = [&](const QString& peer, Clock::time_point now) {
        if (!firstRequest.contains(peer))
            firstRequest.insert(peer, ++requests);
        const auto outcome = queue.ask(peer, now);
        if (outcome.displaced) {
            result.placesThePhoneLost += *outcome.displaced == phone.address;
            answered(*outcome.displaced, now, false);
        }
        if (outcome.turn == PairingQueue::Turn::refused)
            answered(peer, now, false);
        if (outcome.turn == PairingQueue::Turn::later && peer == phone.address)
            phoneWaits = true;
        if (outcome.turn == PairingQueue::Turn::now)
            questionAbout(peer, now);
        // True when the peer holds a place, whether its question comes now or later; only then
        // does its leave time start.
        return outcome.turn != PairingQueue::Turn::refused;
    };
    const auto close = [&](PairingQueue::Answer answer, Clock::time_point now) {
        // Taken before close, which moves the queue on to the next peer.
        const auto peer = queue.asked().value_or(QString());
        const auto next = queue.close(answer, now);
        answered(peer, now, true);
        if (next)
            questionAbout(*next, now);
    };

    for (auto now = start; now < start + kLongestRun && !phoneAwaitedAsked
         && result.questionsUntilThePhone <= mostQuestions;
         now += 10ms) {
        for (auto& rotator : rotators) {
            // Before `first` this is negative, so nothing is due. For example, 2 per second at 1.5
            // s past `first` gives 3 due requests, numbered 0, 1 and 2.
            const auto due = (now - start - rotator.first) * rotator.perSecond / 1s;
            while (rotator.requests < due)
                ask(rotator.address(rotator.requests++), now);
        }
        for (auto& reAsker : reAskers) {
            if (reAsker.leaves && now >= *reAsker.leaves) {
                if (queue.asked() == reAsker.peer) {
                    close(PairingQueue::Answer::withdrawn, now);
                } else {
                    queue.leave(reAsker.peer, now);
                    answered(reAsker.peer, now, false);
                }
            }
            if (reAsker.asks && now >= *reAsker.asks) {
                reAsker.asks.reset();
                if (ask(reAsker.peer, now) && reAsker.leavesAfter)
                    reAsker.leaves = now + *reAsker.leavesAfter;
            }
        }
        if (queue.asked()) {
            // The count already includes the question in progress, so 1 means the phone's first
            // question is on; only the 60 s withdrawal ends it, even for a refusing user.
            const bool unanswered = phone.firstQuestionUnanswered && queue.asked() == phone.address
                && questions.value(phone.address) == 1;
            const bool refused = user == User::refusing && !unanswered && now - askedSince >= 5s;
            if (refused || now - askedSince >= 60s)
                close(
                    refused ? PairingQueue::Answer::refused : PairingQueue::Answer::withdrawn, now);
        }
    }
    // The phone's awaited question never came within the limits, so the count is reported as 0.
    if (!phoneAwaitedAsked)
        result.questionsUntilThePhone = 0;
    return result;
}
