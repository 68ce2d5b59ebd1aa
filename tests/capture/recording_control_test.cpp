/*
 * Tests starting and stopping voice notes through AppState and its RecordingController. Fake
 * microphone and system-audio recorders are used, except where a real tmpfs or a silent socket is
 * needed. Fixture builds the state with one project, routes sounds into a list and spies on
 * errorShown and noteRecorded. noteRecorded marks the end of finishing a stopped note, so tests
 * wait for it before reading the folder. The cases cover where a note goes, refused or failing
 * starts, what a stop writes and hands on, and tracks that fail mid-recording. They also cover
 * stops that must not block the GUI, overlapping recordings, the system-audio fallback chain, the
 * level meter, and making and removing item folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "capture/recording_controller.h"
#include "capture/sounds.h"
#include "fake_recorders.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/small_disk.h"
#include "support/test_home.h"

using namespace FakeRecorders;
using AudioTestSupport::bytes;

namespace {

// An AppState with one project "my_proj" (group "g-1"), fake recorders and a sound log.
struct Fixture {
    // Shared, so the test can still steer and inspect the fake (time, failStart, writeFails,
    // running) after recorders() takes it.
    std::shared_ptr<MicControl> mic = std::make_shared<MicControl>();
    // Declared before the spies because members are initialised in declaration order and the spies
    // need a constructed state to connect to.
    AppState state;
    QList<Sound> sounds;
    QSignalSpy errors{&state, &AppState::errorShown};
    QSignalSpy recorded{&state, &AppState::noteRecorded};

    // An empty list means no system-audio track. Passing micAccess false makes the controller see
    // access as refused.
    explicit Fixture(QList<System> systems = {}, bool micAccess = true) {
        state.recordingController().recorders = recorders(mic, systems);
        state.recordingController().recorders.micAccess = [micAccess] { return micAccess; };
        state.updateConfig([](AppConfig& config) {
            config.projects
                = {LibraryFixture::project(QStringLiteral("my_proj"), QStringLiteral("Mój projekt"),
                    {LibraryFixture::group(QStringLiteral("g-1"), QStringLiteral("G"))})};
        });
        // Captures this, so the destructor resets the player to keep later sounds from reaching a
        // destroyed list.
        Sounds::setPlayer([this](Sound sound) { sounds.append(sound); });
    }
    ~Fixture() { Sounds::setPlayer({}); }

    // Only valid while a recording has an item, so tests read it before stopping.
    QString itemDir() const { return state.recording.item->folder.dir; }
    // The spy keeps every emission, so count is cumulative: the second note finished means
    // waitForFinish(2).
    bool waitForFinish(int count = 1) {
        return QTest::qWaitFor([&] { return recorded.size() >= count; }, 10000);
    }
};

// Folder names under the sessions directory. An empty list means no item folder was left behind.
QStringList itemFolders() {
    return QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
}

} // namespace

TEST(RecordingControl, ChoosesThePlaceFromThePageOnlyWhenAskedTo) {
    // here is passed to startNote. idEnd is the suffix expected after the timestamp in the new id.
    struct Case {
        const char* what;
        Nav page;
        bool here;
        const char* projectId;
        std::optional<QString> groupId;
        const char* idEnd;
        const char* projectName;
    };
    // A hot-key start (here false) ignores the page. A group page resolves to its project and also
    // keeps the group id. Home falls back to the inbox.
    const Case cases[] = {
        {"hot key on a project page", Nav::project(QStringLiteral("my_proj")), false, "_inbox",
            std::nullopt, "_inbox", ""},
        {"project page", Nav::project(QStringLiteral("my_proj")), true, "my_proj", std::nullopt,
            "_myproj", "Mój projekt"},
        {"group page", Nav::group(QStringLiteral("g-1")), true, "my_proj", QStringLiteral("g-1"),
            "_myproj", "Mój projekt"},
        {"home", Nav::home(), true, "_inbox", std::nullopt, "_inbox", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture fixture;
        fixture.state.setNav(c.page);
        fixture.state.startNote(c.here);
        ASSERT_TRUE(fixture.state.recording.isRecording);
        const auto meta = SessionMeta::load(fixture.itemDir());
        ASSERT_TRUE(meta.has_value());
        // Time stamp, one "_", the project id without underscores; "-2", "-3" in one second.
        const QRegularExpression form(QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d{6}%1(-\d+)?$)")
                                          .arg(QString::fromLatin1(c.idEnd)));
        // For example, 2024-03-02_090500_myproj matches for my_proj, and so does
        // 2024-03-02_090500_myproj-2 for a second note in the same second.
        EXPECT_TRUE(form.match(meta->id).hasMatch()) << meta->id.toStdString();
        EXPECT_EQ(meta->projectId, QString::fromLatin1(c.projectId));
        EXPECT_EQ(meta->projectName, QString::fromUtf8(c.projectName));
        EXPECT_EQ(meta->groupId, c.groupId);
        EXPECT_EQ(meta->kind, QStringLiteral("note"));
        EXPECT_EQ(meta->audioFile, QStringLiteral("audio.m4a"));
        // The duration stays unset until the stop writes it.
        EXPECT_FALSE(meta->duration.has_value());
        // Starting also opens the new item's page.
        EXPECT_EQ(fixture.state.nav, Nav::item(meta->id));
        ASSERT_TRUE(fixture.state.item(meta->id).has_value());
        EXPECT_EQ(fixture.state.item(meta->id)->status, SessionStatus::recording);
        // Only the start sound has played so far.
        EXPECT_EQ(fixture.sounds, QList<Sound>{Sound::pop});
        fixture.state.stopNote();
        // Each case waits for its own finish so that nothing is still being written when the
        // fixture goes away.
        ASSERT_TRUE(fixture.waitForFinish());
    }
}

TEST(RecordingControl, RecordingFromAnItemPageGoesToTheInbox) {
    Fixture fixture;
    fixture.state.setNav(Nav::project(QStringLiteral("my_proj")));
    fixture.state.startNote(true);
    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish());
    const auto first = fixture.state.nav; // the new item's page
    ASSERT_EQ(first.kind, Nav::Kind::item);

    // Starting from an item page with here set has no project to take, so the note goes to the
    // inbox.
    fixture.state.startNote(true);
    EXPECT_EQ(fixture.state.recording.item->meta.projectId, QStringLiteral("_inbox"));
    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish(2));
}

TEST(RecordingControl, RefusedOrFailingMicrophoneStartsNothing) {
    {
        // Access is refused, so nothing is created at all.
        Fixture fixture({}, false);
        fixture.state.startNote(false);
        EXPECT_FALSE(fixture.state.recording.isRecording);
        ASSERT_EQ(fixture.errors.size(), 1);
        EXPECT_EQ(fixture.errors[0][0].toString(),
            L(QStringLiteral("Brak dostępu do mikrofonu. Podłącz lub włącz mikrofon w Ustawienia "
                             "systemowe → Dźwięk → Wejście.")));
        // The second argument of errorShown must carry a non-empty text.
        EXPECT_FALSE(fixture.errors[0][1].value<std::optional<QString>>().value_or("").isEmpty());
        EXPECT_TRUE(itemFolders().isEmpty());
        // The fake microphone was never made, so the refusal comes before any recorder is created.
        EXPECT_EQ(fixture.mic->made, 0);
    }
    {
        Fixture fixture;
        // The microphone fails only at its start. The folder already made for the note must be
        // removed and no sound played.
        fixture.mic->failStart = true;
        fixture.state.startNote(false);
        EXPECT_FALSE(fixture.state.recording.isRecording);
        EXPECT_FALSE(fixture.state.recording.item.has_value());
        ASSERT_EQ(fixture.errors.size(), 1);
        EXPECT_EQ(fixture.errors[0][0].toString(),
            L(QStringLiteral("Błąd nagrywania: {}"),
                {L(QStringLiteral("Nie udało się rozpocząć nagrywania."))}));
        EXPECT_TRUE(itemFolders().isEmpty()) << "the folder made for it is taken back";
        EXPECT_TRUE(fixture.sounds.isEmpty());
    }
}

// A real full disk, filled to the last byte: the microphone's file cannot even be begun.
TEST(RecordingControl, AStartOnAFullDiskSaysSoAndLeavesNothingBehind) {
    // A 1 MB tmpfs is mounted over the library root and unmounted when the test ends.
    const SmallDisk disk(Paths::root(), "1m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";
    // The user's own folder and file are written before the disk is filled and must come through
    // untouched.
    const auto others = TestHome::writeFile(
        QStringLiteral("Vessamoor/sessions/my-folder/.notes.backup"), "the user's");

    AppState state;
    // Only microphone access is replaced; the rest are the controller's own recorders.
    state.recordingController().recorders.micAccess = [] { return true; };
    QSignalSpy errors(&state, &AppState::errorShown);
    // fill returns the filler's path. An empty path means the disk could not be filled.
    ASSERT_FALSE(disk.fill().isEmpty());

    state.startNote(false);
    EXPECT_FALSE(state.recording.isRecording);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0][0].toString(),
        L(QStringLiteral("Błąd nagrywania: {}"),
            {L(QStringLiteral(
                "Na dysku zabrakło miejsca. Zwolnij miejsce na dysku i spróbuj ponownie."))}));
    // The new note's folder is gone and only the user's folder remains.
    EXPECT_EQ(itemFolders(), QStringList{QStringLiteral("my-folder")});
    EXPECT_EQ(bytes(others), QByteArray("the user's"));
}

TEST(RecordingControl, StopWhenIdleOnlyPlaysTheSound) {
    Fixture fixture;
    QSignalSpy changed(&fixture.state, &AppState::recordingChanged);
    fixture.state.stopNote();
    EXPECT_FALSE(fixture.state.recording.isRecording);
    // A stop without a recording still plays the stop sound, and creates or emits nothing else.
    EXPECT_EQ(fixture.sounds, QList<Sound>{Sound::bottle});
    EXPECT_TRUE(itemFolders().isEmpty());
    // Gives a queued noteRecorded a chance to arrive before asserting there was none.
    QTest::qWait(50);
    EXPECT_TRUE(fixture.recorded.isEmpty());
}

TEST(RecordingControl, StopWritesTheDurationOverEditsAndHandsTheFolderOn) {
    struct Case {
        std::optional<bool> autoAnalyze;
        bool analyze;
    };
    // An unset autoAnalyze analyses like true, and only false turns analysis off.
    for (const auto& c : {Case{std::nullopt, true}, Case{true, true}, Case{false, false}}) {
        Fixture fixture;
        fixture.state.updateConfig([&](AppConfig& config) { config.autoAnalyze = c.autoAnalyze; });
        fixture.mic->time = 2.5;
        fixture.state.startNote(false);
        const auto dir = fixture.itemDir();
        const auto id = fixture.state.recording.item->meta.id;
        // A title edited during recording must survive the stop writing the duration into the same
        // metadata.
        fixture.state.setTitle(QStringLiteral("Renamed while recording"), *fixture.state.item(id));

        fixture.state.stopNote();
        EXPECT_FALSE(fixture.state.recording.isRecording);
        EXPECT_FALSE(fixture.state.recording.item.has_value());
        // The start sound, then the stop sound.
        EXPECT_EQ(fixture.sounds, (QList<Sound>{Sound::pop, Sound::bottle}));

        // The microphone's last samples are taken off the GUI thread: the length follows.
        ASSERT_TRUE(fixture.waitForFinish());
        const auto meta = SessionMeta::load(dir);
        ASSERT_TRUE(meta.has_value());
        EXPECT_EQ(meta->duration, 2.5);
        EXPECT_EQ(meta->title, QStringLiteral("Renamed while recording"));
        EXPECT_EQ(fixture.recorded[0][0].value<ItemFolder>().dir, dir);
        EXPECT_EQ(fixture.recorded[0][1].toBool(), c.analyze);
        // With no system track, the mix is a byte copy of the microphone file.
        EXPECT_EQ(bytes(dir + "/audio.m4a"), bytes(dir + "/mic.m4a"));
        EXPECT_NE(fixture.state.item(id)->status, SessionStatus::recording);
    }
}

TEST(RecordingControl, ATrackThatCannotBeWrittenStopsTheRecordingAndTellsTheUser) {
    auto failingSystem = systemTrack("system.m4a");
    // This system track accepts its start but fails once it writes.
    failingSystem.failsWriting = true;
    const struct {
        const char* name;
        QList<System> systems;
        bool micFails;
    } cases[] = {
        {"microphone", {}, true},
        {"system audio", {failingSystem}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fixture(c.systems);
        fixture.state.startNote(false);
        const auto dir = fixture.itemDir();
        const auto id = fixture.state.recording.item->meta.id;
        // Set after the start, so the start succeeds and the failure comes while recording.
        fixture.mic->writeFails = c.micFails;

        // The controller stops and finishes the note by itself.
        ASSERT_TRUE(fixture.waitForFinish()) << "stopped and finished without a stop from the user";
        EXPECT_FALSE(fixture.state.recording.isRecording);
        // Told at once, before anything of the finishing (here processing, without a script).
        ASSERT_FALSE(fixture.errors.isEmpty());
        EXPECT_EQ(fixture.errors[0][0].toString(),
            L(QStringLiteral("Nagrywanie zatrzymane: nie udało się zapisać nagrania na dysku "
                             "(może brakuje miejsca). To, co nagrano do tej chwili, zostało "
                             "zachowane i zostanie przetworzone.")));
        EXPECT_EQ(SessionMeta::load(dir)->duration, 1.0);
        EXPECT_TRUE(QFileInfo::exists(dir + "/audio.m4a"));
        EXPECT_NE(fixture.state.item(id)->status, SessionStatus::recording);
    }
}

// holdStop keeps the fake's stop blocked until releaseStop is set.
TEST(RecordingControl, StopNeverWaitsForTheSoundServer) {
    Fixture fixture;
    fixture.mic->holdStop = true;
    fixture.state.startNote(false);
    const auto dir = fixture.itemDir();
    fixture.state.stopNote();
    // stopNote has already returned with the state idle while the microphone's stop is still held.
    EXPECT_FALSE(fixture.state.recording.isRecording);
    fixture.mic->releaseStop.set_value();
    ASSERT_TRUE(fixture.waitForFinish());
    // stopGaveUp false means the finishing waited for the release rather than giving up on the
    // stop.
    EXPECT_FALSE(fixture.mic->stopGaveUp) << "the stop was waited for before the release";
    EXPECT_EQ(SessionMeta::load(dir)->duration, 1.0);
}

TEST(RecordingControl, EachRecordingKeepsItsOwnRecorders) {
    Fixture fixture({systemTrack("system.caf")});
    fixture.state.startNote(false);
    const auto firstDir = fixture.itemDir();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.state.recording.capturingSystemAudio; }, 20000));
    // This fake system track reports the "tap" backend.
    EXPECT_EQ(fixture.state.recording.systemBackend, QStringLiteral("tap"));

    // Refused because a recording is running: the same folder stays, and no second folder is made.
    fixture.state.beginRecording(QStringLiteral("my_proj"), std::nullopt);
    EXPECT_EQ(fixture.itemDir(), firstDir) << "a second start while recording is refused";
    EXPECT_EQ(itemFolders().size(), 1);

    fixture.state.stopNote();
    // Started while the first note is still finishing. The two must not share recorders.
    fixture.state.startNote(false); // at once, while the first one finishes
    ASSERT_TRUE(fixture.state.recording.isRecording);
    const auto secondDir = fixture.itemDir();
    EXPECT_NE(secondDir, firstDir);
    ASSERT_TRUE(fixture.waitForFinish());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.state.recording.capturingSystemAudio; }, 20000));
    EXPECT_EQ(fixture.recorded[0][0].value<ItemFolder>().dir, firstDir);
    // The finishing leaves system.m4a in place of system.caf in the first folder.
    EXPECT_TRUE(QFile::exists(firstDir + "/system.m4a"));
    EXPECT_FALSE(QFile::exists(firstDir + "/system.caf"));
    EXPECT_TRUE(fixture.state.recording.isRecording);
    EXPECT_TRUE(fixture.state.recording.capturingSystemAudio)
        << "the finishing never touches the new one";
    // The first microphone is closed and the second is still open.
    EXPECT_EQ(fixture.mic->running, 1);
    EXPECT_FALSE(QFile::exists(secondDir + "/audio.m4a"));

    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish(2));
    EXPECT_TRUE(QFile::exists(secondDir + "/audio.m4a"));
}

TEST(RecordingControl, SystemAudioStartsOffTheGuiThroughTheFallbackChain) {
    // The first track fails to start, so the chain falls through to the second track, whose
    // backend is "sck".
    Fixture fixture({systemTrack("system.caf", false), systemTrack("system.m4a")});
    fixture.state.startNote(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.state.recording.capturingSystemAudio; }, 20000));
    EXPECT_EQ(fixture.state.recording.systemBackend, QStringLiteral("sck"));
    const auto dir = fixture.itemDir();
    fixture.state.stopNote();
    // Both system-audio flags are cleared at the stop itself, before the finish.
    EXPECT_FALSE(fixture.state.recording.capturingSystemAudio);
    EXPECT_FALSE(fixture.state.recording.systemBackend.has_value());
    ASSERT_TRUE(fixture.waitForFinish());
    EXPECT_NE(bytes(dir + "/audio.m4a"), bytes(dir + "/mic.m4a")) << "mixed with system.m4a";
}

TEST(RecordingControl, StopWhileTheSystemAudioStartIsPendingDiscardsTheLateStream) {
    // The gate holds the system-audio start until open is set and counts the stops of the late
    // stream.
    const auto gate = std::make_shared<Gate>();
    Fixture fixture({systemTrack("system.caf")});
    gateSystemAudio(fixture.state.recordingController().recorders, gate);
    fixture.state.startNote(false);
    const auto dir = fixture.itemDir();
    EXPECT_TRUE(fixture.state.recording.isRecording) << "the GUI never waits for the start";
    EXPECT_FALSE(fixture.state.recording.capturingSystemAudio);
    // The pending start has reached the gate, so stopping now races a start still under way.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting.load(); }, 10000));

    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish());
    // The note is mixed without the stream that never came up.
    EXPECT_EQ(bytes(dir + "/audio.m4a"), bytes(dir + "/mic.m4a"));

    // A new recording runs when the old start finally comes up.
    fixture.state.recordingController().recorders = recorders(fixture.mic);
    fixture.state.startNote(false);
    // Lets the old start finish while the new recording runs.
    gate->open.set_value();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return gate->stops == 1 && !QFile::exists(dir + "/system.caf"); }, 10000))
        << "the late stream is stopped and its file removed";
    EXPECT_FALSE(fixture.state.recording.capturingSystemAudio) << "nor given to the new one";
    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish(2));
    EXPECT_FALSE(gate->gaveUp) << "the finishing waited for the pending start";
}

// The real system-audio recorders against a sound server that takes the connection and never
// answers, their start held back until the recording has finished: the GUI never waits for
// them, and the note keeps its microphone without a message.
TEST(RecordingControl, HungSoundServerNeverHoldsUpTheRecording) {
    // Accepts connections but never answers.
    QLocalServer hung;
    const auto socket = TestHome::path() + QStringLiteral("/hung-pulse");
    ASSERT_TRUE(hung.listen(socket));
    // Points sound-server clients at the silent socket.
    qputenv("PULSE_SERVER", QByteArrayLiteral("unix:") + socket.toUtf8());
    Fixture fixture;
    auto& recorders = fixture.state.recordingController().recorders;
    // The controller's real system-audio recorders, gated below.
    recorders.systemAudio = Recorders::standard().systemAudio;
    const auto gate = std::make_shared<Gate>();
    gateSystemAudio(recorders, gate);

    fixture.state.startNote(false);
    const auto dir = fixture.itemDir();
    // The start must be under way: one stopped before it began would never reach the server.
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->waiting.load(); }, 60000));
    fixture.state.stopNote();
    // The missing system track produces no error for the user.
    EXPECT_TRUE(fixture.errors.isEmpty());
    ASSERT_TRUE(fixture.waitForFinish());
    EXPECT_EQ(bytes(dir + "/audio.m4a"), bytes(dir + "/mic.m4a"));
    EXPECT_FALSE(fixture.state.recording.capturingSystemAudio);

    // Only now does the start reach the silent server, and gives up on it by itself.
    gate->open.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->stops >= 1; }, 60000));
    EXPECT_FALSE(gate->gaveUp) << "the recording waited for the pending start";
    // Restores the environment for later tests in this process.
    qunsetenv("PULSE_SERVER");
}

TEST(RecordingControl, MeterFollowsTheLouderSourceEveryTenthOfASecond) {
    System tap = systemTrack("system.caf");
    // The tap reports 0.8 and the microphone -25. The meter shows whichever is louder.
    tap.currentLevel = 0.8f;
    Fixture fixture({tap});
    fixture.mic->power = -25.0f;
    fixture.state.startNote(false);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return fixture.state.recording.levelHistory.size() >= 2; }, 20000));
    EXPECT_FLOAT_EQ(fixture.state.recording.level, 0.8f);
    EXPECT_DOUBLE_EQ(fixture.state.recording.elapsed, fixture.mic->time);
    fixture.state.stopNote();
    // The level drops to zero at the stop, but the history stays for the panel until the next
    // start.
    EXPECT_EQ(fixture.state.recording.level, 0.0f);
    EXPECT_GE(fixture.state.recording.levelHistory.size(), 2) << "kept until the next start";
    ASSERT_TRUE(fixture.waitForFinish());

    // Without system audio, no tap is started and only the microphone feeds the meter.
    fixture.state.updateConfig([](AppConfig& config) { config.recordSystemAudio = false; });
    fixture.state.startNote(false);
    // A new start clears the previous recording's history.
    EXPECT_TRUE(fixture.state.recording.levelHistory.isEmpty());
    EXPECT_FALSE(fixture.state.recording.capturingSystemAudio);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return fixture.state.recordingController().meterTicks() >= 1; }, 20000));
    EXPECT_FLOAT_EQ(fixture.state.recording.level, 0.5f);
    const auto dir = fixture.itemDir();
    fixture.state.stopNote();
    ASSERT_TRUE(fixture.waitForFinish(2));
    EXPECT_FALSE(QFile::exists(dir + "/system.caf"));
    EXPECT_EQ(bytes(dir + "/audio.m4a"), bytes(dir + "/mic.m4a"));
}

TEST(RecordingControl, AFolderTakenBackKeepsWhateverWasPutIntoIt) {
    AppState state;
    // A folder with nothing in it is removed entirely.
    const auto empty = state.newItemDir(QStringLiteral("p"), QDateTime::currentDateTime());
    state.discardItemDir(empty);
    EXPECT_FALSE(QFileInfo::exists(empty.dir));

    const auto used = state.newItemDir(QStringLiteral("p"), QDateTime::currentDateTime());
    const auto shot = used.dir + QStringLiteral("/screens/shot.png");
    ASSERT_TRUE(FileIO::writeAtomically(shot, "png"));
    // Taking back a folder that holds a file keeps that file in place.
    state.discardItemDir(used);
    EXPECT_EQ(bytes(shot), QByteArray("png"));
}

TEST(RecordingControl, ItemFolderStaysOneLevelBelowTheSessions) {
    AppState state;
    // A project id with path parts must not lead the folder out of the sessions directory.
    const auto made = state.newItemDir(QStringLiteral("../x/y"), QDateTime::currentDateTime());
    EXPECT_EQ(QFileInfo(made.dir).absolutePath(), QFileInfo(Paths::sessions()).absoluteFilePath());
    // The slashes are dropped and the dots kept, so the folder stays directly under sessions.
    EXPECT_TRUE(made.id.endsWith(QStringLiteral("_..xy")));
}
