#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/audio_test_support.h"
#include "support/small_disk.h"
#include "support/test_home.h"

namespace {

// The application's recording in a child process on the sound server of scripts/ci-services;
// the processing script it starts only marks the item folder.
struct RecordingChild {
    QProcess process;
    QString dir;

    explicit RecordingChild(
        const QStringList& arguments, std::function<void()> inChild = [] {}) {
        TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
        auto environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(
            QStringLiteral("VESSAMOOR_TEST_RESOURCES"), TestHome::path() + QStringLiteral("/app"));
        process.setProcessEnvironment(environment);
        process.setChildProcessModifier(inChild);
        process.start(QStringLiteral(VESSAMOOR_RECORDING_CHILD), arguments);
        if (process.waitForReadyRead(60000))
            dir = QString::fromLocal8Bit(process.readLine()).trimmed();
    }
    ~RecordingChild() {
        process.kill();
        process.waitForFinished();
    }
};

} // namespace

TEST(InterruptedRecordingAudio, QuittingWhileRecordingLeavesAFinishedNoteInProcessing) {
    QElapsedTimer running;
    running.start();
    RecordingChild child({QStringLiteral("2500")});
    ASSERT_FALSE(child.dir.isEmpty());
    ASSERT_TRUE(child.process.waitForFinished(60000));
    const auto ranSeconds = double(running.elapsed()) / 1000.0;
    EXPECT_EQ(child.process.exitStatus(), QProcess::NormalExit);

    // The quit comes once the recording counts 2.5 s: all of that is kept, and no more than the
    // time the application ran.
    const auto meta = SessionMeta::load(child.dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_GE(*meta->duration, 2.5);
    EXPECT_LE(*meta->duration, ranSeconds);
    const auto mic = AudioTestSupport::expectMonoAac(child.dir + QStringLiteral("/mic.m4a"), 44100);
    EXPECT_GE(mic.duration, 2.5 - 0.15) << "the microphone kept what it counted";
    // The note holds the whole of the longer of its two tracks (the system track may run a
    // little longer than the microphone's, or start well after it), and nothing beyond.
    AudioTestSupport::expectMixFollowsTheLongerTrack(child.dir, 0.05);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(child.dir + QStringLiteral("/processed")); }, 30000));
}

TEST(InterruptedRecordingAudio, ARecordingCutOffByAKillIsFinishedAtTheNextStart) {
    RecordingChild child({});
    ASSERT_FALSE(child.dir.isEmpty());
    // The last count the recording printed before the kill: it had at least that much.
    double counted = 0;
    const auto readCounts = [&] {
        while (child.process.canReadLine()) {
            const auto line = child.process.readLine();
            if (line.startsWith("counted "))
                counted = line.mid(8).split(' ').first().toDouble() / 1000.0;
        }
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            readCounts();
            return counted >= 6.0;
        },
        60000));
    ::kill(pid_t(child.process.processId()), SIGKILL);
    ASSERT_TRUE(child.process.waitForFinished(10000));
    readCounts();
    EXPECT_FALSE(SessionMeta::load(child.dir)->duration);
    // A kill loses no more than the last fragment written (a second) and what the encoder held.
    constexpr double lostAtMost = 2.0;
    const auto survived = AudioTestSupport::readAll(child.dir + QStringLiteral("/mic.m4a"));
    const auto survivedSeconds = double(survived.size()) / AudioTools::Reader::sampleRate;
    EXPECT_GE(survivedSeconds, counted - lostAtMost)
        << "the microphone file keeps what was recorded before the kill, of " << counted << " s";

    AppState restarted;
    restarted.resources().setPath(TestHome::path() + QStringLiteral("/app"));
    QSignalSpy told(&restarted, &AppState::errorShown);
    restarted.finishInterruptedRecordings();
    ASSERT_TRUE(told.wait(15000));
    EXPECT_EQ(told.size(), 1);

    // The duration is what the note's audio holds: the microphone's surviving part mixed with
    // the system track, which may have kept a little more.
    const auto meta = SessionMeta::load(child.dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_GE(*meta->duration + 0.05, survivedSeconds);
    EXPECT_NEAR(AudioTestSupport::probe(child.dir + QStringLiteral("/audio.m4a")).duration,
        *meta->duration, 0.1);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(child.dir + QStringLiteral("/processed")); }, 10000));
}

// A full disk, as a file-size limit makes it for the child alone: the first track that cannot
// grow stops the recording at once, the user is told, and what was written becomes the note.
TEST(InterruptedRecordingAudio, ATrackThatCannotBeWrittenStopsTheRecordingAndKeepsWhatItHas) {
    constexpr rlim_t limit = 96 * 1024;
    RecordingChild child({}, [] {
        const rlimit fileSize{limit, limit};
        ::setrlimit(RLIMIT_FSIZE, &fileSize);
        ::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the process
    });
    ASSERT_FALSE(child.dir.isEmpty());

    // In the language the child chose, as this process does.
    const auto stopped
        = L(QStringLiteral("Nagrywanie zatrzymane: nie udało się zapisać nagrania na dysku "
                           "(może brakuje miejsca). To, co nagrano do tej chwili, zostało "
                           "zachowane i zostanie przetworzone."))
              .toUtf8();
    QByteArray printed;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            printed += child.process.readAllStandardOutput();
            return printed.contains("error: " + stopped);
        },
        30000))
        << printed.toStdString();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(child.dir + QStringLiteral("/processed")); }, 15000))
        << "processed while the application runs on";
    EXPECT_EQ(child.process.state(), QProcess::Running);

    const auto meta = SessionMeta::load(child.dir);
    ASSERT_TRUE(meta && meta->duration);
    const auto mic = AudioTestSupport::readAll(child.dir + QStringLiteral("/mic.m4a"));
    EXPECT_GT(mic.size(), 0) << "the microphone track keeps what it wrote";
    const auto audio = AudioTestSupport::probe(child.dir + QStringLiteral("/audio.m4a"));
    EXPECT_GT(audio.duration, 0.0);
    EXPECT_NEAR(audio.duration, *meta->duration, 0.5);
}

// A real full disk: a small tmpfs over the library with only a little room left. Mounting needs
// root (CI runs as root); elsewhere the test is skipped. The user hears of it once; the note
// shows that it waits, keeps no empty track, and is finished and processed once room is made.
TEST(InterruptedRecordingAudio, ANoteStoppedByAFullDiskIsFinishedOnceThereIsRoom) {
    const SmallDisk disk(Paths::root(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";

    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), "touch \"$1/processed\"\n");
    AppState state;
    state.resources().setPath(TestHome::path() + QStringLiteral("/app"));
    QSignalSpy told(&state, &AppState::errorShown);
    const auto filler = disk.fill(96 * 1024); // room for the start only
    ASSERT_FALSE(filler.isEmpty());

    state.startNote(false);
    ASSERT_TRUE(state.recording.isRecording);
    const auto folder = state.recording.item->folder;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto item = state.item(folder.id);
            return item && item->status == SessionStatus::waitingForSpace;
        },
        30000));
    EXPECT_FALSE(state.recording.isRecording);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0][0].toString(),
        L(QStringLiteral("Nagrywanie zatrzymane: na dysku zabrakło miejsca. To, co nagrano do "
                         "tej chwili, zostało zachowane. Nagranie zostanie dokończone i "
                         "przetworzone, gdy zwolnisz miejsce na dysku.")));
    for (const auto& file : QDir(folder.dir).entryInfoList(QDir::Files | QDir::Hidden))
        EXPECT_GT(file.size(), 0) << "an empty file is left: " << qPrintable(file.fileName());
    EXPECT_FALSE(QFile::exists(folder.dir + QStringLiteral("/processed")));

    ASSERT_TRUE(QFile::remove(filler));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QFile::exists(folder.dir + QStringLiteral("/processed")); }, 30000))
        << "finished and processed once there is room";
    const auto meta = SessionMeta::load(folder.dir);
    ASSERT_TRUE(meta && meta->duration);
    EXPECT_NEAR(AudioTestSupport::probe(folder.dir + QStringLiteral("/audio.m4a")).duration,
        *meta->duration, 0.1);
    EXPECT_FALSE(QFile::exists(folder.dir + QStringLiteral("/system.caf")));
    EXPECT_GT(QFileInfo(folder.dir + QStringLiteral("/system.m4a")).size(), 0);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return state.item(folder.id)->status != SessionStatus::waitingForSpace; }, 10000));
    EXPECT_EQ(told.size(), 1) << "nothing more to tell";
}
