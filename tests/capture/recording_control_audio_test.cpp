#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "support/audio_test_support.h"

// A whole voice note through the sound server of scripts/ci-services, whose input speaks.
TEST(RecordingControlAudio, RecordsSpeechIntoAPlayableNote) {
    AppState state;
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    const auto dir = state.recording.item->folder.dir;
    QElapsedTimer clock;
    clock.start();

    // Until the note counts 3 s of its own: a loaded machine may deliver less than time passed.
    float loudest = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            loudest = std::max(loudest, state.recording.level);
            return state.recording.elapsed >= 3.0;
        },
        60000));
    const auto counted = state.recording.elapsed;
    state.stopNote();
    const auto elapsed = double(clock.elapsed()) / 1000.0;
    EXPECT_GT(loudest, 0.0f) << "the meter rises above silence during speech";
    EXPECT_GE(state.recording.levelHistory.size(), 10);

    // The microphone's last samples are taken off the GUI thread: the length follows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 30000));
    const auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_GE(*meta->duration, counted - 0.15);
    EXPECT_LE(*meta->duration, elapsed + 0.2);
    const auto mic = AudioTestSupport::expectMonoAac(dir + QStringLiteral("/mic.m4a"), 44100);
    EXPECT_GE(mic.duration, counted - 0.15) << "the microphone kept what it counted";
    EXPECT_EQ(recorded[0][0].value<ItemFolder>().dir, dir);
    EXPECT_TRUE(recorded[0][1].toBool()) << "analysed unless autoAnalyze is off";
    AudioTestSupport::expectMixFollowsTheLongerTrack(dir, 0.05);
}
