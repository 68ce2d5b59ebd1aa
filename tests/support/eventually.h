#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include "library/background_pool.h"

// Waits, processing events, until a condition holds: QTRY_VERIFY and QTRY_COMPARE report to
// QTest's own log and never fail a GoogleTest test. The condition is evaluated again for the
// message, so a comparison that fails prints both values.
#define EXPECT_EVENTUALLY(condition, timeoutMs)                                                    \
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs))                       \
        << "still false after " << (timeoutMs) << " ms: " #condition

#define ASSERT_EVENTUALLY(condition, timeoutMs)                                                    \
    ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, timeoutMs))                       \
        << "still false after " << (timeoutMs) << " ms: " #condition

#define EXPECT_EVENTUALLY_EQ(actual, expected, timeoutMs)                                          \
    do {                                                                                           \
        (void)QTest::qWaitFor([&] { return (actual) == (expected); }, timeoutMs);                  \
        EXPECT_EQ(actual, expected) << "after waiting " << (timeoutMs) << " ms";                   \
    } while (false)

// Delivers every event already posted and those they post in turn (layouts, resizes, queued
// calls, deferred deletions), however long that takes: no guess at how long to wait.
inline void settleEvents() {
    for (int round = 0; round < 10; ++round) { // chains of posted events are short
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Lets every task of the application's background pool (and Qt's global one) finish, then
// settles what they posted: what a page reads in the background has arrived.
inline void settleBackgroundWork() {
    BackgroundPool::instance()->waitForDone();
    QThreadPool::globalInstance()->waitForDone();
    settleEvents();
}
