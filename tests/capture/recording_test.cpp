/*
 * Checks the capture pieces below the controller, using fake recorders from fake_recorders.h. It
 * covers LevelMeter's mapping of power to a 0..1 level and its bounded history, and Recording's
 * lifecycle. Each Recording test gets its own item folder from newFolder, starts a Recording,
 * stops the microphone and then finishes or mixes the audio. The outcome is judged only by which
 * files exist in the folder and whether audio.m4a equals mic.m4a byte for byte.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "capture/level_meter.h"
#include "capture/recording.h"
#include "fake_recorders.h"
#include "library/localization.h"
#include "support/test_home.h"

using namespace FakeRecorders;
using AudioTestSupport::bytes;

namespace {

QString in(const QString& dir, const char* name) {
    return dir + QLatin1Char('/') + QLatin1String(name);
}

// A fresh item folder for one recording.
struct Folder {
    QString dir;
};
Folder newFolder() {
    // The static counter gives every call a new folder under the test home (item-1, item-2, and so
    // on), so cases within one test never share files.
    static int count = 0;
    const auto dir = TestHome::path() + QStringLiteral("/item-%1").arg(++count);
    QDir().mkpath(dir);
    return {dir};
}

} // namespace

TEST(LevelMeter, MapsPowerToZeroToOne) {
    // Going by these pairs, -50 dB and below, including -160, and NaN give 0, while 0 dB and above
    // give 1. Between them the level rises linearly, so -25 dB is halfway.
    const std::pair<float, float> cases[]
        = {{-60.0f, 0.0f}, {-50.0f, 0.0f}, {-25.0f, 0.5f}, {0.0f, 1.0f}, {3.0f, 1.0f},
            {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {-160.0f, 0.0f}};
    for (const auto& [power, level] : cases)
        EXPECT_FLOAT_EQ(LevelMeter::fromPower(power), level) << power;
}

TEST(LevelMeter, TakesTheLouderSourceAndKeepsFourHundredValues) {
    int ticks = 0;
    QList<float> history;
    // The first power's -25 dB maps to 0.5, which is louder than the second source's 0.2, so 0.5
    // is returned.
    EXPECT_FLOAT_EQ(LevelMeter::tick(-25.0f, 0.2f, ticks, history), 0.5f);
    EXPECT_TRUE(history.isEmpty()) << "the first value comes with the second tick";
    // Here the second source's 0.7 beats the 0 that -60 dB maps to, and this second tick is the
    // first one to append to the history.
    EXPECT_FLOAT_EQ(LevelMeter::tick(-60.0f, 0.7f, ticks, history), 0.7f);
    EXPECT_EQ(history, QList<float>{0.7f});

    while (ticks < 800) // 80 seconds in all
        LevelMeter::tick(-50.0f + float(ticks % 50), 0.0f, ticks, history);
    // After 800 ticks the history is full, and the two loud ticks below must keep its size at
    // historyLimit while putting 1.0 last.
    EXPECT_EQ(history.size(), LevelMeter::historyLimit);
    LevelMeter::tick(0.0f, 0.0f, ticks, history);
    LevelMeter::tick(0.0f, 0.0f, ticks, history);
    EXPECT_EQ(history.size(), LevelMeter::historyLimit);
    EXPECT_FLOAT_EQ(history.last(), 1.0f);
}

// Each case pairs the system tracks the fakes offer with the expected audio.m4a: a copy of
// mic.m4a, a mix that differs from it, or no file. It also says which system files must remain.
// From the table, a mixed system track survives only as system.m4a, and a caf with no frames is
// left in place.
TEST(Recording, FinishingMakesTheNoteAudioForEachSystemTrackOutcome) {
    enum class Audio { copyOfMic, mixed, none };
    struct Case {
        const char* what;
        QList<System> systems;
        bool micWritesFile;
        Audio audio;
        bool systemCaf;
        bool systemM4a;
    };
    const auto cafWithFrames = systemTrack("system.caf");
    const auto cafNoFrames = systemTrack("system.caf", true, false);
    const auto cafFails = systemTrack("system.caf", false);
    const auto m4a = systemTrack("system.m4a");
    const auto m4aNoAudio = systemTrack("system.m4a", true, false);
    const Case cases[] = {
        {"no system audio", {}, true, Audio::copyOfMic, false, false},
        {"float track with frames", {cafWithFrames, m4a}, true, Audio::mixed, false, true},
        {"float track without frames", {cafNoFrames}, true, Audio::copyOfMic, true, false},
        {"fallback after a failed start", {cafFails, m4a}, true, Audio::mixed, false, true},
        {"fallback never got audio", {cafFails, m4aNoAudio}, true, Audio::copyOfMic, false, false},
        {"mic.m4a missing", {}, false, Audio::none, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mic = std::make_shared<MicControl>();
        mic->writeFile = c.micWritesFile;
        const auto item = newFolder();
        auto recording = Recording::start(recorders(mic, c.systems), item.dir);
        ASSERT_TRUE(recording.has_value());
        (*recording)->startSystemAudio().waitForFinished();
        // The fake microphone reports one second, which the mixed case's duration check within
        // 0.05 s relies on.
        EXPECT_DOUBLE_EQ((*recording)->stopMicrophone(), 1.0);
        (*recording)->finishAudio();

        const auto audio = in(item.dir, "audio.m4a");
        switch (c.audio) {
        case Audio::copyOfMic:
            EXPECT_EQ(bytes(audio), bytes(in(item.dir, "mic.m4a")));
            break;
        case Audio::mixed:
            EXPECT_NE(bytes(audio), bytes(in(item.dir, "mic.m4a")));
            EXPECT_NEAR(AudioTestSupport::probe(audio).duration, 1.0, 0.05);
            break;
        case Audio::none:
            EXPECT_FALSE(QFile::exists(audio));
            break;
        }
        EXPECT_EQ(QFile::exists(in(item.dir, "system.caf")), c.systemCaf);
        EXPECT_EQ(QFile::exists(in(item.dir, "system.m4a")), c.systemM4a);
        EXPECT_TRUE(QFile::exists(in(item.dir, "mic.m4a")) || !c.micWritesFile)
            << "the microphone track is never removed";
    }
}

TEST(Recording, AFailedMixFallsBackToTheMicrophoneTrack) {
    auto mic = std::make_shared<MicControl>();
    const auto item = newFolder();
    auto recording = Recording::start(recorders(mic), item.dir);
    ASSERT_TRUE(recording.has_value());
    (*recording)->stopMicrophone();
    // This writes a system.m4a holding text instead of audio, so mixRecording cannot mix it.
    // audio.m4a must then equal mic.m4a, and the unreadable system.m4a must stay on disk.
    QFile broken(in(item.dir, "system.m4a"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not audio");
    broken.close();

    Recording::mixRecording(item.dir, true);
    EXPECT_EQ(bytes(in(item.dir, "audio.m4a")), bytes(in(item.dir, "mic.m4a")));
    EXPECT_TRUE(QFile::exists(in(item.dir, "system.m4a")));
}

TEST(Recording, EachRecordingOwnsItsRecorders) {
    auto mic = std::make_shared<MicControl>();
    const auto now = QDateTime::currentDateTime();
    const auto first = newFolder();
    const auto second = newFolder();
    auto a = Recording::start(recorders(mic, {systemTrack("system.caf")}), first.dir);
    ASSERT_TRUE(a.has_value());
    // The started system track's future yields the backend name, tap for the caf track.
    ASSERT_EQ((*a)->startSystemAudio().result(), QStringLiteral("tap"));
    (*a)->stopMicrophone();

    // Both recordings share one MicControl, so its made and running counters show recorders per
    // recording. Finishing the first while the second runs must leave one microphone running and
    // write nothing into the second folder.
    auto b = Recording::start(recorders(mic), second.dir);
    ASSERT_TRUE(b.has_value());
    (*a)->finishAudio(); // the first one finishing meanwhile
    EXPECT_EQ(mic->made, 2);
    EXPECT_EQ(mic->running, 1) << "the second recording's microphone still runs";
    EXPECT_TRUE(QFile::exists(in(first.dir, "audio.m4a")));
    EXPECT_FALSE(QFile::exists(in(second.dir, "audio.m4a")));
    EXPECT_FALSE(QFile::exists(in(second.dir, "system.m4a")));
}

TEST(Recording, MicrophoneFailureStartsNothing) {
    auto mic = std::make_shared<MicControl>();
    mic->failStart = true;
    const auto item = newFolder();
    const auto recording = Recording::start(recorders(mic), item.dir);
    ASSERT_FALSE(recording.has_value());
    // A microphone that fails to start yields the failedToStart error and no Recording, with the
    // message passed through L for the active language.
    EXPECT_EQ(recording.error().code, RecorderError::failedToStart);
    EXPECT_EQ(
        recording.error().description(), L(QStringLiteral("Nie udało się rozpocząć nagrywania.")));
}
