#include "pairing_simulation.h"

#include <QHostAddress>

#include "phonelink/peer_filter.h"

using namespace std::chrono_literals;

void PairingSimulation::reAsker(const QString& peer, Clock::duration first, Pace pace) {
    m_reAskers.append({peer, pace, Clock::time_point() + first, std::nullopt});
}

void PairingSimulation::rotator(
    std::function<QString(int request)> address, double perSecond, Clock::duration first) {
    m_rotators.append({std::move(address), perSecond, first});
}

PairingSimulation::Result PairingSimulation::run(
    const QString& phone, Clock::duration first, User user) {
    auto reAskers = m_reAskers;
    reAskers.append({phone, {3s}, Clock::time_point() + first, std::nullopt});
    auto rotators = m_rotators;
    PairingQueue queue;
    Result result;
    const auto start = Clock::time_point();
    const auto phoneFirstAsks = start + first;
    Clock::time_point askedSince;
    bool phoneAsked = false;

    const auto answered = [&](const QString& peer, Clock::time_point now, bool questionEnded) {
        for (auto& reAsker : reAskers) {
            if (reAsker.peer == peer) {
                const auto& pace = reAsker.pace;
                reAsker.asks
                    = now + (questionEnded ? pace.afterQuestion.value_or(pace.again) : pace.again);
                reAsker.leaves.reset();
            }
        }
    };
    const auto questionAbout = [&](const QString& peer, Clock::time_point now) {
        askedSince = now;
        if (now < phoneFirstAsks)
            return;
        ++result.questionsUntilThePhone;
        if (peer == phone)
            phoneAsked = true;
        else
            ++result.askedBeforeThePhone[peer];
    };
    const auto ask = [&](const QString& peer, Clock::time_point now) {
        const auto outcome = queue.ask(peer, PeerFilter::network(QHostAddress(peer)), now);
        if (outcome.displaced)
            answered(*outcome.displaced, now, false);
        if (outcome.turn == PairingQueue::Turn::refused)
            answered(peer, now, false);
        if (outcome.turn == PairingQueue::Turn::now)
            questionAbout(peer, now);
        return outcome.turn != PairingQueue::Turn::refused;
    };
    const auto close = [&](PairingQueue::Answer answer, Clock::time_point now) {
        const auto peer = queue.asked().value_or(QString());
        const auto next = queue.close(answer, now);
        answered(peer, now, true);
        if (next)
            questionAbout(*next, now);
    };

    for (auto now = start; now < start + 1h && !phoneAsked; now += 10ms) {
        for (auto& rotator : rotators) {
            const auto due = (now - start - rotator.first) * rotator.perSecond / 1s;
            while (rotator.requests < due)
                ask(rotator.address(rotator.requests++), now);
        }
        for (auto& reAsker : reAskers) {
            if (reAsker.leaves && now >= *reAsker.leaves) {
                if (queue.asked() == reAsker.peer) {
                    close(PairingQueue::Answer::withdrawn, now);
                } else {
                    queue.leave(reAsker.peer);
                    answered(reAsker.peer, now, false);
                }
            }
            if (reAsker.asks && now >= *reAsker.asks) {
                reAsker.asks.reset();
                if (ask(reAsker.peer, now) && reAsker.pace.leavesAfter)
                    reAsker.leaves = now + *reAsker.pace.leavesAfter;
            }
        }
        if (queue.asked()) {
            const bool refused = user == User::refusing && now - askedSince >= 5s;
            if (refused || now - askedSince >= 60s)
                close(
                    refused ? PairingQueue::Answer::refused : PairingQueue::Answer::withdrawn, now);
        }
    }
    if (!phoneAsked)
        result.questionsUntilThePhone = 0;
    return result;
}
