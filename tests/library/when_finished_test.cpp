/*
 * Checks whenFinished(future, context, callback). When the source future finishes, the callback
 * gets its result and the returned future finishes without being canceled. If the context is
 * destroyed first, the callback is never called and the returned future still finishes, as
 * canceled.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include <QCoreApplication>
#include <QPromise>
#include <QTest>

#include "library/when_finished.h"

namespace {

TEST(WhenFinished, HandsTheResultToItsContextOrDropsItOnceTheContextIsGone) {
    QPromise<int> source;
    source.start();
    QObject context;
    std::optional<int> handed;
    const auto done = whenFinished(source.future(), &context, [&](int value) { handed = value; });
    source.addResult(7);
    source.finish();
    // qWaitFor processes events while polling, for up to 5 s, until the returned future is
    // finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 5000));
    EXPECT_EQ(handed, 7);
    EXPECT_FALSE(done.isCanceled());

    // The result arrives after its context went: nothing is called, the waiter is released.
    QPromise<void> late;
    late.start();
    auto gone = std::make_unique<QObject>();
    bool called = false;
    const auto dropped = whenFinished(late.future(), gone.get(), [&] { called = true; });
    // The context is destroyed before the source finishes, so the later result has nowhere to go.
    gone.reset();
    late.finish();
    // One round of events is enough for the dropped result to release the returned future.
    QCoreApplication::processEvents();
    EXPECT_FALSE(called);
    EXPECT_TRUE(dropped.isFinished());
    EXPECT_TRUE(dropped.isCanceled());
}

} // namespace
