#include <gtest/gtest.h>

#include <QDir>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "audio/audio_tools.h"
#include "itempage/audio_player_model.h"
#include "itempage/fake_playback.h"
#include "library/background_pool.h"
#include "library/file_io.h"
#include "support/audio_test_support.h"

namespace {

// A model with a loaded fake player of a 10 s recording.
struct Loaded {
    FakePlaybacks players;
    AudioPlayerModel model{players.factory()};

    Loaded() {
        const auto dir = QDir::home();
        Waveform::writeCache(dir.filePath("waveform.json"), QList<float>(72, 0.5f));
        model.load(dir.filePath("audio.m4a"), dir.filePath("waveform.json"));
        emit players.last->durationKnown(10);
        players.last->calls.clear();
    }
};

} // namespace

TEST(AudioPlayerModel, ToggleAndSeek) {
    struct Case {
        const char* name;
        bool playing;
        double time;
        std::function<void(AudioPlayerModel&)> act;
        QStringList calls;
        bool playingAfter;
        double timeAfter;
    };
    const std::vector<Case> cases = {
        {"toggle plays", false, 3, [](auto& m) { m.toggle(); }, {"play"}, true, 3},
        {"toggle pauses", true, 3, [](auto& m) { m.toggle(); }, {"pause"}, false, 3},
        {"toggle at the end restarts", false, 9.95, [](auto& m) { m.toggle(); }, {"seek 0", "play"},
            true, 9.95},
        {"seek while paused stays paused", false, 0, [](auto& m) { m.seek(4.5, false); },
            {"seek 4.5"}, false, 4.5},
        {"seek with play starts", false, 0, [](auto& m) { m.seek(4.5, true); },
            {"seek 4.5", "play"}, true, 4.5},
        {"seek with play while playing", true, 0, [](auto& m) { m.seek(2, true); }, {"seek 2"},
            true, 2},
        {"seek past the end", false, 0, [](auto& m) { m.seek(99, false); }, {"seek 10"}, false, 10},
        {"seek before the start", false, 5, [](auto& m) { m.seek(-3, false); }, {"seek 0"}, false,
            0},
        {"seek to NaN", false, 5, [](auto& m) { m.seek(std::nan(""), false); }, {"seek 0"}, false,
            0},
    };
    for (const auto& c : cases) {
        Loaded loaded;
        emit loaded.players.last->ticked(c.time);
        if (c.playing)
            loaded.model.toggle();
        loaded.players.last->calls.clear();
        c.act(loaded.model);
        EXPECT_EQ(loaded.players.last->calls, c.calls) << c.name;
        EXPECT_EQ(loaded.model.playing(), c.playingAfter) << c.name;
        EXPECT_DOUBLE_EQ(loaded.model.time(), c.timeAfter) << c.name;
    }
}

TEST(AudioPlayerModel, WithoutAPlayerNothingHappens) {
    FakePlaybacks players;
    AudioPlayerModel model(players.factory());
    model.toggle();
    model.seek(3, true);
    EXPECT_FALSE(model.playing());
    EXPECT_EQ(model.time(), 0);
    EXPECT_EQ(model.progress(), 0);
    EXPECT_EQ(players.made, 0);
}

TEST(AudioPlayerModel, TicksMoveTimeAndEndPlayback) {
    Loaded loaded;
    auto& model = loaded.model;
    model.toggle();
    emit loaded.players.last->ticked(5);
    EXPECT_DOUBLE_EQ(model.time(), 5);
    EXPECT_DOUBLE_EQ(model.progress(), 0.5);
    EXPECT_TRUE(model.playing());
    emit loaded.players.last->ticked(9.96);
    EXPECT_FALSE(model.playing());
    emit loaded.players.last->ticked(12);
    EXPECT_DOUBLE_EQ(model.progress(), 1);
}

// The player can stop on its own before the last tick: at the file's end, when the output goes
// away, or on an error. The button must not keep offering pause.
TEST(AudioPlayerModel, PlaybackHaltedByThePlayerEndsPlaying) {
    Loaded loaded;
    loaded.model.toggle();
    ASSERT_TRUE(loaded.model.playing());
    QSignalSpy changes(&loaded.model, &AudioPlayerModel::playingChanged);
    loaded.players.last->calls.clear();
    emit loaded.players.last->halted();
    EXPECT_FALSE(loaded.model.playing());
    EXPECT_EQ(changes.size(), 1);
    loaded.model.toggle();
    EXPECT_EQ(loaded.players.last->calls, QStringList{"play"});
}

TEST(AudioPlayerModel, StopPausesAndStopsFollowingTime) {
    Loaded loaded;
    loaded.model.toggle();
    loaded.model.stop();
    EXPECT_FALSE(loaded.model.playing());
    EXPECT_EQ(loaded.players.last->calls, (QStringList{"play", "pause"}));
    emit loaded.players.last->ticked(7);
    EXPECT_EQ(loaded.model.time(), 0);
}

TEST(AudioPlayerModel, DurationOnlyWhenFinite) {
    Loaded loaded;
    emit loaded.players.last->durationKnown(std::numeric_limits<double>::infinity());
    EXPECT_EQ(loaded.model.duration(), 10);
}

TEST(AudioPlayerModel, LoadingTheSameFileAgainDoesNothing) {
    Loaded loaded;
    const auto dir = QDir::home();
    loaded.model.load(dir.filePath("audio.m4a"), dir.filePath("waveform.json"));
    EXPECT_EQ(loaded.players.made, 1);
    loaded.model.load(dir.filePath("other.m4a"), dir.filePath("waveform.json"));
    EXPECT_EQ(loaded.players.made, 2);
    EXPECT_EQ(loaded.players.lastPath, dir.filePath("other.m4a"));
}

// A recording finished again under the same name (a note completed once its disk had room): the
// next load opens the new file from its start, and its waveform is not the earlier file's cache.
TEST(AudioPlayerModel, AFileReplacedSinceItWasLoadedIsOpenedAfresh) {
    const auto dir = QDir::home();
    const auto audio = dir.filePath("audio.m4a");
    const auto cache = dir.filePath("waveform.json");
    AudioTestSupport::writeSignal(
        audio, AudioTools::aacFormat(), 2.0, AudioTestSupport::sine(0.5, 440));
    FakePlaybacks players;
    AudioPlayerModel model(players.factory());
    QSignalSpy samples(&model, &AudioPlayerModel::samplesChanged);
    model.load(audio, cache);
    ASSERT_TRUE(samples.wait(20000));
    const auto before = model.samples();
    emit players.last->durationKnown(2.0);
    model.seek(1.5, true);

    // Loud only in its second half.
    AudioTestSupport::writeSignal(audio, AudioTools::aacFormat(), 3.0,
        [](int, double t) { return float((t < 1.5 ? 0.01 : 0.6) * std::sin(2 * M_PI * 440 * t)); });
    model.load(audio, cache);
    EXPECT_EQ(players.made, 2);
    EXPECT_FALSE(model.playing());
    EXPECT_EQ(model.time(), 0);
    EXPECT_EQ(model.duration(), 0) << "until the new file tells its own";
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.samples().size() == 72; }, 20000));
    EXPECT_NE(model.samples(), before);
    EXPECT_LT(model.samples().front(), 0.2f);
    EXPECT_EQ(Waveform::readCache(cache), model.samples()) << "the cache follows the new file";
}

// A recording as the recorder writes it (AAC in .m4a): the first open computes and caches the
// waveform, the second reads the cache.
TEST(AudioPlayerModel, WaveformOfARecordingIsComputedOnceAndCached) {
    const auto dir = QDir::home();
    const auto audio = dir.filePath("audio.m4a");
    const auto cache = dir.filePath("waveform.json");
    AudioTestSupport::writeSignal(audio, AudioTools::aacFormat(), 3.0,
        [](int, double t) { return float((t < 1.5 ? 0.1 : 0.6) * std::sin(2 * M_PI * 440 * t)); });

    FakePlaybacks players;
    {
        AudioPlayerModel first(players.factory());
        QSignalSpy ready(&first, &AudioPlayerModel::samplesChanged);
        first.load(audio, cache);
        ASSERT_TRUE(ready.wait(20000));
        ASSERT_EQ(first.samples().size(), 72);
        EXPECT_LT(first.samples().front(), 0.5f);
        EXPECT_GT(first.samples()[60], 0.9f);
        const auto cached = Waveform::readCache(cache);
        ASSERT_TRUE(cached.has_value());
        EXPECT_EQ(*cached, first.samples());
    }
    // Mark the cache so that reading it shows: a recomputation would give other values.
    const QList<float> marked(72, 0.25f);
    Waveform::writeCache(cache, marked);
    AudioPlayerModel second(players.factory());
    second.load(audio, cache);
    EXPECT_EQ(second.samples(), marked);
}

// A load overtaken by another one before its waveform is ready leaves no trace.
TEST(AudioPlayerModel, LateWaveformOfAnEarlierLoadIsDropped) {
    const auto dir = QDir::home();
    const auto audio = dir.filePath("audio.m4a");
    AudioTestSupport::writeSignal(
        audio, AudioTools::aacFormat(), 2.0, AudioTestSupport::sine(0.5, 440));
    const auto otherCache = dir.filePath("other.json");
    const QList<float> other(72, 0.3f);
    Waveform::writeCache(otherCache, other);

    FakePlaybacks players;
    AudioPlayerModel model(players.factory());
    model.load(audio, dir.filePath("waveform.json"));
    model.load(dir.filePath("other.m4a"), otherCache);
    // The first load's waveform is computed in the background; its result is then delivered.
    BackgroundPool::instance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(model.samples(), other);
    // Still stored beside its own file, for that file's next page.
    const auto stored = Waveform::readCache(dir.filePath("waveform.json"), AudioPlayerModel::bars);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(*stored, other);
}
