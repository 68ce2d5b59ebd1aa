/*
 * Tests how recordings cut short are finished, with fake or prewritten audio and a processing
 * script that only touches a "processed" file. The first test quits while a fake microphone
 * records and expects a duration, a mix and started processing all from finishRecordingsForQuit.
 * The second lays out notes as a crash could leave them and expects finishInterruptedRecordings to
 * repair only the one with a microphone file and no duration. It also expects the user to be told
 * once, and not again on a later start. The third expects a folder listed under
 * "unprocessedRecordings" in QSettings to be processed at start and the key removed.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "fake_recorders.h"
#include "library/localization.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace FakeRecorders;

namespace {

const AudioTools::Writer::Format kMicFormat{AudioTools::Writer::Codec::aac, 44100, 1, 96000, true};

// A processing script that only marks the item folders it was started on.
QString installMarkingScript() {
    // The script gets the item folder as its first argument. The returned directory is what
    // AppState::resources().setPath needs to find it.
    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
    return TestHome::path() + QStringLiteral("/app");
}

bool waitForProcessing(const QString& dir) {
    // Processing runs outside the calling code, so the marker is polled for up to 10 s.
    return QTest::qWaitFor(
        [&] { return QFile::exists(dir + QStringLiteral("/processed")); }, 10000);
}

// Writes an inbox item with a fixed timestamp whose audio.m4a does not exist yet. A missing
// duration is how a note whose recording never finished is recognised.
QString writeNote(const QString& id, const QString& kind, std::optional<double> duration) {
    return LibraryFixture::writeItem(id, QStringLiteral("_inbox"), std::nullopt,
        QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC), [&](SessionMeta& meta) {
            meta.kind = kind;
            meta.duration = duration;
            meta.audioFile = QStringLiteral("audio.m4a");
        });
}

// A fragmented microphone file of `seconds`, cut off at `keep` of its bytes as a kill leaves it.
void writeCutOffMic(const QString& dir, double seconds, double keep) {
    const auto path = dir + QStringLiteral("/mic.m4a");
    AudioTestSupport::writeSignal(path, kMicFormat, seconds, AudioTestSupport::sine(0.1, 440));
    QFile file(path);
    // Truncates to the first part of the file. For example, a 100000-byte file with keep 0.6
    // becomes 60000 bytes, as a kill mid-write leaves it.
    ASSERT_TRUE(file.resize(qint64(double(file.size()) * keep)));
}

} // namespace

TEST(InterruptedRecording, QuittingFinishesTheRunningRecordingAndStartsItsProcessing) {
    const auto resources = installMarkingScript();
    auto mic = std::make_shared<MicControl>();
    mic->time = 2.0;
    AppState state;
    state.resources().setPath(resources);
    state.recordingController().recorders = recorders(mic);
    state.recordingController().recorders.micAccess = [] { return true; };
    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    // Read now, because the recording's item is cleared once it has finished.
    const auto dir = state.recording.item->folder.dir;

    // Finishing on quit happens within this call, so the checks below need no waiting except for
    // the processing script.
    state.finishRecordingsForQuit();

    EXPECT_FALSE(state.recording.isRecording);
    EXPECT_EQ(mic->running, 0) << "the microphone file is closed";
    const auto meta = SessionMeta::load(dir);
    ASSERT_TRUE(meta && meta->duration);
    // The fake microphone reports 2.0 s of recording, and that figure becomes the stored duration.
    EXPECT_DOUBLE_EQ(*meta->duration, 2.0);
    // With no system track, the note's audio is the microphone file byte for byte.
    EXPECT_EQ(AudioTestSupport::bytes(dir + QStringLiteral("/audio.m4a")),
        AudioTestSupport::bytes(dir + QStringLiteral("/mic.m4a")));
    EXPECT_TRUE(waitForProcessing(dir));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("unprocessedRecordings")));
}

TEST(InterruptedRecording, RecordingsCutOffByACrashAreFinishedAtStartAndToldOnce) {
    const auto resources = installMarkingScript();
    // Only this note is both unfinished and has a microphone file. The others are already finished
    // (duration 3.0), imported ("file") or without a microphone file.
    const auto cutOff = writeNote(QStringLiteral("2024-03-02_090500_inbox"), "note", {});
    writeCutOffMic(cutOff, 6.0, 0.6);
    const auto recorded = writeNote(QStringLiteral("2024-03-02_090600_inbox"), "note", 3.0);
    writeCutOffMic(recorded, 3.0, 1.0);
    const auto imported = writeNote(QStringLiteral("2024-03-02_090700_inbox"), "file", {});
    const auto withoutMic = writeNote(QStringLiteral("2024-03-02_090800_inbox"), "note", {});
    LibraryFixture::writeConfig(LibraryFixture::configWith({})); // a Polish interface

    {
        AppState state;
        state.resources().setPath(resources);
        QSignalSpy told(&state, &AppState::errorShown);
        state.finishInterruptedRecordings();
        // The message is emitted later, so it is waited for.
        ASSERT_TRUE(told.wait(10000));
        // The count in the message is 1, for the cut-off note alone.
        EXPECT_EQ(told[0][0].toString(),
            QStringLiteral("1 nagranie zostało przerwane, gdy program się zamknął; zapisano je i "
                           "trwa jego przetwarzanie."));
        EXPECT_TRUE(waitForProcessing(cutOff));

        const auto meta = SessionMeta::load(cutOff);
        ASSERT_TRUE(meta && meta->duration);
        // About 60 % of a 6 s file survives. The bounds leave room for the file's header and for
        // fragments lost at the cut.
        EXPECT_GT(*meta->duration, 2.0) << "what was written before the kill survives";
        EXPECT_LT(*meta->duration, 6.0);
        const auto audio = AudioTestSupport::probe(cutOff + QStringLiteral("/audio.m4a"));
        EXPECT_NEAR(audio.duration, *meta->duration, 0.1);

        for (const auto& untouched : {recorded, imported, withoutMic}) {
            EXPECT_FALSE(QFile::exists(untouched + QStringLiteral("/audio.m4a")))
                << untouched.toStdString();
            EXPECT_FALSE(QFile::exists(untouched + QStringLiteral("/processed")))
                << untouched.toStdString();
        }
    }

    // Same home and settings as before. The cut-off note now has a duration, so nothing counts as
    // interrupted and no message may come.
    AppState restarted;
    QSignalSpy told(&restarted, &AppState::errorShown);
    restarted.finishInterruptedRecordings();
    EXPECT_FALSE(told.wait(500)) << "the user is told once";
}

TEST(InterruptedRecording, AudioStillBeingMadeAtQuitIsProcessedAtTheNextStart) {
    const auto resources = installMarkingScript();
    // This note already has a duration, so only the settings entry can make it be processed.
    const auto dir = writeNote(QStringLiteral("2024-03-02_090500_inbox"), "note", 4.0);
    QSettings().setValue(QStringLiteral("unprocessedRecordings"), QStringList{dir});

    AppState state;
    state.resources().setPath(resources);
    state.finishInterruptedRecordings();
    EXPECT_TRUE(waitForProcessing(dir));
    EXPECT_FALSE(QSettings().contains(QStringLiteral("unprocessedRecordings")));
}
