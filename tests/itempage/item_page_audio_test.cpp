#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/system_audio_recorder.h"
#include "itempage/audio_player_model.h"
#include "itempage/item_page.h"
#include "support/audio_test_support.h"
#include "support/test_home.h"

// A voice note recorded through the sound server of scripts/ci-services while its page shows,
// and played from that page right after the stop: the page opens the finished recording by
// itself, shows its length and waveform, and what it plays reaches the output (heard on the
// output's monitor, where nothing else plays).
TEST(ItemPageAudio, ANoteJustRecordedPlaysFromItsPageWithoutLeavingIt) {
    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
    AppState state;
    state.resources().setPath(TestHome::path() + QStringLiteral("/app"));
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    const auto folder = state.recording.item->folder;
    ItemPage page(state, folder.id);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state.recording.elapsed >= 2.0; }, 60000));
    state.stopNote();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.size() == 1; }, 30000));

    auto& player = page.audio();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return player.duration() > 0 && player.samples().size() == 72; }, 30000))
        << "the page shows the finished recording";
    const auto meta = SessionMeta::load(folder.dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_NEAR(player.duration(), *meta->duration, 0.2);

    const auto heard = TestHome::path() + QStringLiteral("/heard.m4a");
    SystemAudioRecorder monitor;
    ASSERT_TRUE(monitor.start(heard));
    player.toggle();
    ASSERT_TRUE(player.playing());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, 30000));
    EXPECT_GT(player.time(), *meta->duration - 0.5) << "played to its end";
    ASSERT_TRUE(monitor.stop());
    const auto samples = AudioTestSupport::readAll(heard);
    EXPECT_GT(
        AudioTestSupport::rms(samples, 0, double(samples.size()) / AudioTools::Reader::sampleRate),
        0.01);
}
