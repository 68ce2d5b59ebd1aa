/*
 * Exercises the real AudioRecorder and PulseCapture against a live sound server. The recorder
 * tests bound the reported length between the recorder's own count and the wall clock, check that
 * the meter and the file hold more than silence, check that a half-second recording keeps its
 * samples, and check that an unwritable path fails at start. The capture tests check that monitor
 * capture yields interleaved samples matching its frame count and that an unknown source is
 * refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include "capture/audio_recorder.h"
#include "platform/pulse_audio.h"
#include "support/audio_test_support.h"
#include "support/test_home.h"

using namespace AudioTestSupport;

// These run against the sound server of scripts/ci-services, whose default input speaks.

// The length is what the recorder took in, never more than the time that passed: a loaded
// machine may deliver less, so the recording runs until the recorder itself counts 3 s.
TEST(AudioRecorder, RecordsPlayableAacOfTheRecordedLength) {
    // Without microphone access none of the following checks would mean anything, so the test
    // stops here.
    ASSERT_TRUE(AudioRecorder::hasMicAccess());
    const auto path = TestHome::path() + QStringLiteral("/mic.m4a");
    AudioRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(recorder.start(path).has_value());

    // Starts at -160 so the first reading from the meter becomes the maximum.
    float loudest = -160.0f;
    // qWaitFor keeps processing events while polling; each poll also records the loudest meter
    // value seen so far.
    const auto recordedEnough = QTest::qWaitFor(
        [&] {
            loudest = std::max(loudest, recorder.averagePower());
            return recorder.currentTime() >= 3.0;
        },
        60000);
    ASSERT_TRUE(recordedEnough) << "the microphone delivers samples";
    // Read before stop(), whose result may be larger if the last samples arrive while stopping,
    // but never smaller.
    const auto counted = recorder.currentTime();
    const auto seconds = recorder.stop();
    const auto elapsed = double(clock.elapsed()) / 1000.0;
    EXPECT_GT(loudest, -50.0f) << "the meter shows more than silence while the source speaks";
    EXPECT_GE(seconds, counted);
    EXPECT_LE(seconds, elapsed + 0.2) << "no more than the time that passed";

    // The recorder writes mono AAC at 44.1 kHz, whose length must match what stop() reported.
    const auto file = expectMonoAac(path, 44100, seconds, 0.05);
    EXPECT_GT(rms(readAll(path), 0.0, seconds), 0.005) << "speech, not silence, was recorded";

    // After a stop the recorder is idle: a further stop and the clock both give 0.
    EXPECT_EQ(recorder.stop(), 0.0) << "a second stop finds nothing";
    EXPECT_EQ(recorder.currentTime(), 0.0);
}

TEST(AudioRecorder, ShortRecordingsKeepTheirLastSamples) {
    // With the server's default buffering a stop this early would leave an empty file.
    const auto path = TestHome::path() + QStringLiteral("/short.m4a");
    AudioRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(recorder.start(path).has_value());
    // Half a second, short enough that without the recorder's own handling the file would end up
    // empty.
    QThread::msleep(500);
    const auto seconds = recorder.stop();
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, double(clock.elapsed()) / 1000.0 + 0.15);
    // The file's duration agrees with the reported seconds within 0.05 s.
    EXPECT_NEAR(probe(path).duration, seconds, 0.05);
}

TEST(AudioRecorder, UnwritableFolderFailsToStart) {
    AudioRecorder recorder;
    const auto result = recorder.start(TestHome::path() + QStringLiteral("/missing/mic.m4a"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, RecorderError::failedToStart);
    EXPECT_FALSE(result.error().description().isEmpty());
    // Stopping a recorder that never started returns 0 without error.
    EXPECT_EQ(recorder.stop(), 0.0);
}

TEST(PulseCapture, CapturesTheMonitorOfTheDefaultOutput) {
    PulseCapture capture;
    QElapsedTimer clock;
    clock.start();
    // Monitor of the default output at 48 kHz in stereo.
    ASSERT_TRUE(capture.start({PulseCapture::defaultMonitor, 48000, 2}).has_value());
    QThread::msleep(400);
    capture.stop();
    EXPECT_GT(capture.seconds(), 0.0);
    EXPECT_LE(capture.seconds(), double(clock.elapsed()) / 1000.0 + 0.15);
    qint64 samples = 0;
    std::vector<float> block;
    // read() hands out blocks until the buffered audio is drained.
    while (capture.read(block))
        samples += qint64(block.size());
    // Samples are interleaved, two per frame, so the total is frames × 2.
    EXPECT_EQ(samples, capture.frames() * 2);
}

TEST(PulseCapture, UnknownSourceIsAnError) {
    PulseCapture capture;
    const auto result = capture.start({QStringLiteral("no-such-source"), 48000, 1});
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().isEmpty());
    std::vector<float> block;
    // A capture that failed to start has nothing to read and returns false at once.
    EXPECT_FALSE(capture.read(block));
}
