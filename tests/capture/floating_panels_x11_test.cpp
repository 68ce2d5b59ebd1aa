/*
 * Runs one test on a real X11 display. The call detector raises the call prompt, and xdotool
 * clicks its record button. The mini recorder then appears, and its stop button is clicked. After
 * each step the test checks that both widget focus and window focus stay with a line editor shown
 * first. The recording controller uses fake recorders with microphone access granted, so the
 * clicks drive the real start and stop without sound hardware.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/call_detector.h"
#include "capture/recording_controller.h"
#include "capture/views/call_prompt.h"
#include "capture/views/floating_panel.h"
#include "capture/views/mini_recorder.h"
#include "fake_recorders.h"
#include "look/bar_button.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

using namespace FakeRecorders;

// On the real display: the call prompt and the mini recorder appear and take clicks while the
// window the user types in keeps the keyboard.
TEST(FloatingPanelsX11, TakeRealClicksWhileTheEditorKeepsTheFocus) {
    AppState state;
    state.recordingController().recorders = recorders(std::make_shared<MicControl>());
    state.recordingController().recorders.micAccess = [] { return true; };

    QLineEdit editor;
    editor.resize(400, 40);
    editor.move(100, 500);
    editor.show();
    editor.activateWindow();
    editor.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor, TestDesktop::patienceMs));
    // Waits 300 ms first so that a late activation caused by a panel has time to land before focus
    // is read.
    const auto typingKeepsFocus = [&] {
        QTest::qWait(300);
        return QApplication::focusWidget() == &editor
            && QGuiApplication::focusWindow() == editor.windowHandle();
    };

    // The detector's own lister never reports anything, so only the tick below makes it see a
    // call.
    CallDetector detector([] { return QStringList(); });
    detector.start(state, 3'600'000);
    // Constructed before the tick so that it hears the detector report the call and creates its
    // panel.
    CallPromptPanel prompt(detector);
    detector.tick({QStringLiteral("Zoom")});
    ASSERT_TRUE(prompt.panel());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt.panel(), TestDesktop::patienceMs));
    EXPECT_TRUE(typingKeepsFocus()) << "shown without activating";
    ASSERT_TRUE(Xdotool::click(*prompt.prompt()->recordButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.recording.isRecording; }, 20000));
    EXPECT_TRUE(typingKeepsFocus()) << "clicked without activating";

    MiniRecorder mini(state);
    mini.update(false); // as when another application is in front
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mini.panel(), TestDesktop::patienceMs));
    EXPECT_TRUE(typingKeepsFocus());
    ASSERT_TRUE(Xdotool::click(*mini.view()->stopButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.recording.isRecording; }, 20000));
    // Stopping from the panel hides the mini recorder without moving focus away from the editor.
    EXPECT_FALSE(mini.panel()->isVisible());
    EXPECT_TRUE(typingKeepsFocus());
}
