#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "appstate/app_state.h"
#include "processing/pipeline_runner.h"
#include "library/srt_reader.h"
#include "pipeline_fixture.h"
#include "support/library_fixture.h"
#include "support/test_home.h"
#include "support/whisper_model_file.h"

// A spoken note through the real chain: the recorder (the speaking microphone of
// scripts/ci-services), process.sh, the whisper-cli that scripts/setup built, transcript.srt
// and the status "done". The model has the real layout but random weights, so this checks the
// plumbing between the parts, not what the recogniser understood.
TEST(TranscriptionPlumbing, RecordedNoteReachesDoneThroughTheRealWhisperCli) {
    const QString whisper = QStringLiteral(VESSAMOOR_WHISPER_CLI);
    ASSERT_TRUE(!whisper.isEmpty() && QFileInfo(whisper).isExecutable())
        << "whisper-cli is not installed: scripts/setup builds it";
    // Where setup puts it, inside the temporary home: the script must find it off PATH.
    const auto folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/vessamoor/bin");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::link(whisper, folder + QStringLiteral("/whisper-cli")));
    QDir().mkpath(TestHome::path() + QStringLiteral("/models"));
    ASSERT_TRUE(WhisperModelFile::write(TestHome::path() + QStringLiteral("/models/plumbing.bin"),
        WhisperModelFile::Shape::plumbing()));
    auto config = LibraryFixture::configWith({});
    config.whisperModel = QStringLiteral("~/models/plumbing.bin");
    config.aiMode = AIMode::off;
    LibraryFixture::writeConfig(config);

    AppState state;
    state.resources().setPath(PipelineFixture::resourceFolder());
    std::optional<ItemFolder> recorded;
    // Stopping hands the note to processing itself.
    QObject::connect(&state, &AppState::noteRecorded,
        [&](const ItemFolder& folder, bool) { recorded = folder; });
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    QTest::qWait(4000);
    state.stopNote();
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded.has_value(); }, 20000));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return state.pipelineRunner().runningIds().isEmpty(); }, 180000));

    const auto id = recorded->id;
    const auto log
        = TestHome::readFile(QStringLiteral("Vessamoor/sessions/%1/process.log").arg(id));
    const auto item = state.item(id);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, SessionStatus::done) << log.toStdString();
    const auto cues = parseSRT(recorded->dir + QStringLiteral("/transcript.srt"));
    EXPECT_FALSE(cues.isEmpty()) << "whisper-cli wrote cues for the speech";
}
