/*
 * Runs the app with --micprobe against the sound server and checks its one-line report of
 * microphone users and calls. The first run has no recorder; the second runs while parecord
 * records under a call application's name.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTest>

#include "capture/call_apps.h"
#include "support/app_process.h"

// "--micprobe" against the sound server of scripts/ci-services.
TEST(MicProbeAudio, PrintsWhoRecordsAndWhichOfThemAreCalls) {
    auto run = runApp({QStringLiteral("--micprobe")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "MIC: [] CALL: []\n");

    QProcess call;
    call.start(QStringLiteral("parecord"),
        {QStringLiteral("--raw"), QStringLiteral("--property=application.name=Discord"),
            QStringLiteral("/dev/null")});
    ASSERT_TRUE(call.waitForStarted(20000));
    // Waits until the sound server reports the recorder, so the probe cannot run too early.
    ASSERT_TRUE(QTest::qWaitFor([] { return !CallApps::usingMicNow().isEmpty(); }, 5000));
    run = runApp({QStringLiteral("--micprobe")});
    // The pid is taken before terminating, since the expected line contains it.
    const auto pid = call.processId();
    call.terminate();
    call.waitForFinished(3000);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput,
        QStringLiteral("MIC: [\"%1 parecord\"] CALL: [\"Discord\"]\n").arg(pid).toUtf8());
}
