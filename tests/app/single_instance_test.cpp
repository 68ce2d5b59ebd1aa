#include <gtest/gtest.h>

#include <csignal>

#include <QFile>
#include <QLocalSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/single_instance.h"
#include "platform/instance_lock.h"
#include "platform/runtime_dir.h"
#include "support/app_process.h"

namespace {

TEST(SingleInstance, OneClaimPerUser) {
    const auto prefix = RuntimeDir::path() + QStringLiteral("/probe");
    SingleInstance first(prefix);
    ASSERT_TRUE(first.claim());
    EXPECT_TRUE(first.claim()) << "claiming again keeps it";
    SingleInstance second(prefix);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(
        QFile::permissions(prefix + QStringLiteral(".sock")).testFlag(QFileDevice::ReadOwner));
    EXPECT_FALSE(
        QFile::permissions(prefix + QStringLiteral(".sock")).testFlag(QFileDevice::ReadOther));
}

TEST(SingleInstance, LeftoverSocketOfAnEndedInstanceIsReplaced) {
    const auto prefix = RuntimeDir::path() + QStringLiteral("/stale");
    QFile leftover(prefix + QStringLiteral(".sock"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    SingleInstance instance(prefix);
    ASSERT_TRUE(instance.claim());
    QLocalSocket socket;
    socket.connectToServer(prefix + QStringLiteral(".sock"));
    EXPECT_TRUE(socket.waitForConnected(2000));
}

TEST(SingleInstance, ALaterStartHandsItsLinkToTheRunningOne) {
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    QStringList got;
    QObject::connect(&running, &SingleInstance::received,
        [&](const QStringList& arguments) { got = arguments; });
    const auto link = QStringLiteral("vessamoor://auth?state=s&token=a%2Bb%2Fc%3Dd%26e");
    const auto later = runApp({link});
    EXPECT_EQ(later.exitCode, 0) << later.standardError.toStdString();
    EXPECT_EQ(got, QStringList{link});
}

// A running instance may be busy a moment (starting, or a long step on its GUI thread): a later
// start waits for its answer.
TEST(SingleInstance, ALaterStartWaitsForTheRunningOneToAnswer) {
    SingleInstance running;
    ASSERT_TRUE(running.claim());
    QStringList got;
    QObject::connect(&running, &SingleInstance::received,
        [&](const QStringList& arguments) { got = arguments; });
    QTimer::singleShot(0, [] { QThread::msleep(500); });
    const auto later = runApp({QStringLiteral("--any")});
    EXPECT_EQ(later.exitCode, 0) << later.standardError.toStdString();
    EXPECT_EQ(got, QStringList{QStringLiteral("--any")});
}

// A quitting instance takes no more hand-overs and drops those it has not answered, but keeps
// its lock until it has gone: a later start waits for it, then becomes the instance.
TEST(SingleInstance, AQuittingInstanceIsWaitedForAndThenReplaced) {
    const auto prefix = RuntimeDir::path() + QStringLiteral("/quitting");
    auto quitting = std::make_unique<SingleInstance>(prefix);
    ASSERT_TRUE(quitting->claim());
    QLocalSocket early;
    early.connectToServer(prefix + QStringLiteral(".sock"));
    ASSERT_TRUE(early.waitForConnected(5000));
    QTest::qWait(0);
    quitting->stopListening();
    EXPECT_TRUE(early.state() == QLocalSocket::UnconnectedState || early.waitForDisconnected(5000));

    SingleInstance later(prefix);
    EXPECT_EQ(later.start({QStringLiteral("--any")}, std::chrono::milliseconds(200)),
        SingleInstance::Start::noAnswer)
        << "not yet gone";
    quitting.reset();
    EXPECT_EQ(later.start({QStringLiteral("--any")}, std::chrono::milliseconds(200)),
        SingleInstance::Start::claimed);
}

// An instance that takes the arguments but never answers, or holds the lock without ever
// listening, is given up on with a clear answer instead of being waited for without end.
TEST(SingleInstance, AnInstanceThatNeverAnswersIsGivenUpOn) {
    const auto prefix = RuntimeDir::path() + QStringLiteral("/hung");
    InstanceLock held(prefix + QStringLiteral(".lock"));
    ASSERT_TRUE(held.tryLock());
    SingleInstance later(prefix);
    EXPECT_EQ(later.start({}, std::chrono::milliseconds(200)), SingleInstance::Start::noAnswer)
        << "never listening";
    // Nobody accepts: the event loop does not run while the start waits.
    QLocalServer silent;
    ASSERT_TRUE(silent.listen(prefix + QStringLiteral(".sock")));
    EXPECT_EQ(later.start({}, std::chrono::milliseconds(200)), SingleInstance::Start::noAnswer)
        << "listening without answering";
}

// Two starts while the instance quits: one becomes the instance, and the other hands its start
// over to that one and ends.
TEST(SingleInstance, TwoStartsDuringAQuitMakeOneInstance) {
    // What a quitting instance leaves: the lock held, nobody listening.
    auto quitting
        = std::make_unique<InstanceLock>(RuntimeDir::path() + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(quitting->tryLock());
    QProcess starts[2];
    for (auto& start : starts) {
        start.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
        ASSERT_TRUE(start.waitForStarted());
    }
    quitting.reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return starts[0].state() == QProcess::NotRunning
                || starts[1].state() == QProcess::NotRunning;
        },
        60000));
    const int handedOver = starts[0].state() == QProcess::NotRunning ? 0 : 1;
    auto& instance = starts[1 - handedOver];
    EXPECT_EQ(starts[handedOver].exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(starts[handedOver].exitCode(), 0)
        << starts[handedOver].readAllStandardError().toStdString();
    EXPECT_EQ(instance.state(), QProcess::Running);
    ::kill(pid_t(instance.processId()), SIGTERM);
    EXPECT_TRUE(instance.waitForFinished(60000));
    EXPECT_EQ(instance.exitStatus(), QProcess::NormalExit);
}

} // namespace
