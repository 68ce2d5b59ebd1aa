#include <gtest/gtest.h>

#include <QFile>
#include <QLocalSocket>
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

TEST(SingleInstance, ALaterStartWaitsForTheRunningOneToListen) {
    auto lock
        = std::make_unique<InstanceLock>(RuntimeDir::path() + QStringLiteral("/instance.lock"));
    ASSERT_TRUE(lock->tryLock());
    SingleInstance running;
    QStringList got;
    QObject::connect(&running, &SingleInstance::received,
        [&](const QStringList& arguments) { got = arguments; });
    QTimer::singleShot(500, [&] {
        lock.reset();
        ASSERT_TRUE(running.claim());
    });
    const auto later = runApp({QStringLiteral("--any")});
    EXPECT_EQ(later.exitCode, 0) << later.standardError.toStdString();
    EXPECT_EQ(got, QStringList{QStringLiteral("--any")});
}

} // namespace
