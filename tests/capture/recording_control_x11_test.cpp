/*
 * Drives the global Control+Alt+N hot key end to end through xdotool key presses on an X11
 * display. The first press must start a recording filed under the _inbox project. The second must
 * stop it and emit exactly one noteRecorded. A press after the AppState is destroyed must not
 * crash.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "fake_recorders.h"

TEST(RecordingHotKey, ControlAltNStartsAndStopsARecording) {
    auto state = std::make_unique<AppState>();
    state->recordingController().recorders
        = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
    state->recordingController().recorders.micAccess = [] { return true; };
    QSignalSpy recorded(state.get(), &AppState::noteRecorded);

    const auto press = [] {
        QProcess xdotool;
        xdotool.start(
            QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("ctrl+alt+n")});
        // A press counts as delivered only if xdotool finishes within ten seconds with a zero exit
        // code.
        return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
    };
    ASSERT_TRUE(press());
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->recording.isRecording; }, 20000));
    EXPECT_EQ(state->recording.item->meta.projectId, QStringLiteral("_inbox"));
    ASSERT_TRUE(press());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state->recording.isRecording; }, 20000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 20000));

    // A press after the state is gone does nothing.
    state.reset();
    ASSERT_TRUE(press());
    // This gives any late handling of the third press 200 ms to run after the state is gone; the
    // test passes only if nothing crashes meanwhile.
    QTest::qWait(200);
}
