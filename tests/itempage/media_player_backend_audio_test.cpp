#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>

#include "audio/audio_tools.h"
#include "itempage/audio_player_model.h"
#include "itempage/playback_backend.h"
#include "support/audio_test_support.h"

// A recording as the recorder writes it plays through the system's media player: its length is
// known, the clock runs, and the end of the file ends `playing`.
TEST(MediaPlayerBackend, PlaysARecordingToItsEnd) {
    const auto audio = QDir::home().filePath("audio.m4a");
    AudioTestSupport::writeSignal(
        audio, AudioTools::aacFormat(), 1.5, AudioTestSupport::sine(0.3, 440));

    AudioPlayerModel model;
    QSignalSpy duration(&model, &AudioPlayerModel::durationChanged);
    model.load(audio, QDir::home().filePath("waveform.json"));
    ASSERT_TRUE(duration.wait(10000));
    EXPECT_NEAR(model.duration(), 1.5, 0.1);

    QSignalSpy playing(&model, &AudioPlayerModel::playingChanged);
    model.toggle();
    ASSERT_TRUE(model.playing());
    ASSERT_TRUE(playing.wait(10000));
    EXPECT_FALSE(model.playing());
    EXPECT_GT(model.time(), 1.0);
}
