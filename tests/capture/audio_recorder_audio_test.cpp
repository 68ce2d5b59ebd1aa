#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "capture/audio_recorder.h"
#include "platform/pulse_audio.h"
#include "support/audio_test_support.h"
#include "support/test_home.h"

using namespace AudioTestSupport;

// These run against the sound server of scripts/ci-services, whose default input speaks.

TEST(AudioRecorder, RecordsPlayableAacOfTheElapsedLength) {
    ASSERT_TRUE(AudioRecorder::hasMicAccess());
    const auto path = TestHome::path() + QStringLiteral("/mic.m4a");
    AudioRecorder recorder;
    QElapsedTimer clock;
    ASSERT_TRUE(recorder.start(path).has_value());
    clock.start();

    float loudest = -160.0f;
    while (clock.elapsed() < 3000) {
        QThread::msleep(100);
        loudest = std::max(loudest, recorder.averagePower());
    }
    const auto elapsed = double(clock.elapsed()) / 1000.0;
    EXPECT_NEAR(recorder.currentTime(), elapsed, 0.2);
    const auto seconds = recorder.stop();
    EXPECT_GT(loudest, -50.0f) << "the meter shows more than silence while the source speaks";
    EXPECT_NEAR(seconds, elapsed, 0.2);

    const auto file = expectMonoAac(path, 44100, elapsed, 0.2);
    EXPECT_NEAR(file.duration, seconds, 0.05);
    EXPECT_GT(rms(readAll(path), 0.0, seconds), 0.005) << "speech, not silence, was recorded";

    EXPECT_EQ(recorder.stop(), 0.0) << "a second stop finds nothing";
    EXPECT_EQ(recorder.currentTime(), 0.0);
}

TEST(AudioRecorder, ShortRecordingsKeepTheirLastSamples) {
    // With the server's default buffering a stop this early would leave an empty file.
    const auto path = TestHome::path() + QStringLiteral("/short.m4a");
    AudioRecorder recorder;
    ASSERT_TRUE(recorder.start(path).has_value());
    QThread::msleep(500);
    const auto seconds = recorder.stop();
    EXPECT_NEAR(seconds, 0.5, 0.15);
    EXPECT_NEAR(probe(path).duration, seconds, 0.05);
}

TEST(AudioRecorder, UnwritableFolderFailsToStart) {
    AudioRecorder recorder;
    const auto result = recorder.start(TestHome::path() + QStringLiteral("/missing/mic.m4a"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, RecorderError::failedToStart);
    EXPECT_FALSE(result.error().description().isEmpty());
    EXPECT_EQ(recorder.stop(), 0.0);
}

TEST(PulseCapture, CapturesTheMonitorOfTheDefaultOutput) {
    PulseCapture capture;
    ASSERT_TRUE(capture.start({PulseCapture::defaultMonitor, 48000, 2}).has_value());
    QThread::msleep(400);
    capture.stop();
    EXPECT_NEAR(capture.seconds(), 0.4, 0.15);
    qint64 samples = 0;
    std::vector<float> block;
    while (capture.read(block))
        samples += qint64(block.size());
    EXPECT_EQ(samples, capture.frames() * 2);
}

TEST(PulseCapture, UnknownSourceIsAnError) {
    PulseCapture capture;
    const auto result = capture.start({QStringLiteral("no-such-source"), 48000, 1});
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().isEmpty());
    std::vector<float> block;
    EXPECT_FALSE(capture.read(block));
}
