/*
 * Checks that TerminationSignals turns SIGTERM, SIGHUP and SIGINT into its received signal on the
 * event loop while it lives. It also checks that destroying it puts the default action back, and
 * that a signal ignored beforehand stays ignored.
 */
#include <gtest/gtest.h>

#include <csignal>

#include <QSignalSpy>

#include "platform/termination_signals.h"

namespace {

// Passing a null new action only reads the installed handler and leaves it unchanged.
void (*handlerOf(int number))(int) {
    struct sigaction current { };
    ::sigaction(number, nullptr, &current);
    return current.sa_handler;
}

TEST(TerminationSignals, EachSignalArrivesOnTheEventLoopInsteadOfEndingTheProcess) {
    {
        TerminationSignals signals_;
        QSignalSpy received(&signals_, &TerminationSignals::received);
        for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
            ASSERT_EQ(::raise(number), 0);
            // Each raised signal must reach the spy within five seconds, carrying its own number.
            ASSERT_TRUE(received.wait(5000)) << number;
            EXPECT_EQ(received.takeFirst().at(0).toInt(), number);
        }
    }
    // Once the object is destroyed, SIGTERM has the default action again.
    EXPECT_EQ(handlerOf(SIGTERM), SIG_DFL) << "gone with the object";
}

TEST(TerminationSignals, ASignalIgnoredFromTheStartStaysIgnored) {
    ::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignals signals_;
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    ::signal(SIGHUP, SIG_DFL);
}

} // namespace
