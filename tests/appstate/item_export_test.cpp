#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include "appstate/app_state.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/file_manager_server.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/notification_server.h"
#include "support/small_disk.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

const QByteArray kAudio = "pretend AAC";
const QDateTime kThirdOfMarch(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC);

QString exportFolder() {
    return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vessamoor/Vessamoor-eksport");
}

ino_t inode(const QString& path) {
    struct stat info { };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

void waitFor(QFuture<void> future) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 5000));
}

const bool kRevealBus = PrivateSessionBus::firstFor("ItemExport");

class ItemExport : public ::testing::Test {
protected:
    void SetUp() override {
        writeConfig(configWith({project("p", "Projekt")}));
        addItem("rec", "Plan 2025/26: budżet");
        writeItem("silent", "p");
        state = std::make_unique<AppState>();
    }
    static void addItem(const QString& id, const QString& title,
        const QString& audioFile = QStringLiteral("audio.m4a")) {
        const auto dir = writeItem(id, "p", std::nullopt, kThirdOfMarch, [&](SessionMeta& meta) {
            meta.title = title;
            meta.audioFile = audioFile;
        });
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/audio.m4a").arg(id), kAudio);
    }
    SessionItem item(const char* id) { return *state->item(QString::fromUtf8(id)); }
    std::unique_ptr<AppState> state;
};

TEST_F(ItemExport, ReadableCopyIsAHardLinkUnderAPrivateCacheFolder) {
    const InterfaceLanguage polish("pl");
    const auto copy = state->exportableAudio(item("rec"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(
        *copy, exportFolder() + QStringLiteral("/rec/Plan 2025-26 - budżet – 3 mar 2025.m4a"));
    EXPECT_EQ(inode(*copy), inode(item("rec").dir + QStringLiteral("/audio.m4a")));
    EXPECT_EQ(QFileInfo(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vessamoor"))
                  .permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    const InterfaceLanguage english("en");
    EXPECT_EQ(QFileInfo(*state->exportableAudio(item("rec"))).fileName(),
        QStringLiteral("Plan 2025-26 - budżet – 3 Mar 2025.m4a"));
}

TEST_F(ItemExport, TheCopyIsAlwaysTheRecordingAsItIsNowAndANewNameReplacesIt) {
    const auto copies
        = [] { return QDir(exportFolder() + QStringLiteral("/rec")).entryList(QDir::Files); };
    const InterfaceLanguage polish("pl");
    const auto audio = item("rec").dir + QStringLiteral("/audio.m4a");
    const auto first = *state->exportableAudio(item("rec"));
    EXPECT_EQ(state->exportableAudio(item("rec")), first);
    EXPECT_EQ(inode(first), inode(audio)) << "an unchanged recording keeps its copy";

    // Finished again under the same name, as a note stopped by a full disk is once it has room.
    ASSERT_TRUE(FileIO::writeAtomically(audio, "the mix with system sound"));
    EXPECT_EQ(state->exportableAudio(item("rec")), first);
    EXPECT_EQ(FileIO::readBytes(first), QByteArray("the mix with system sound"));
    EXPECT_EQ(inode(first), inode(audio));
    EXPECT_EQ(copies().size(), 1);

    state->setTitle(QStringLiteral("Nowa nazwa"), item("rec"));
    ASSERT_TRUE(state->exportableAudio(item("rec")));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("Nowa nazwa – 3 mar 2025.m4a")});

    const InterfaceLanguage english("en");
    ASSERT_TRUE(state->exportableAudio(item("rec")));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("Nowa nazwa – 3 Mar 2025.m4a")});
}

// The cache on another volume than the library: a copy stands in for the link, made again only
// when the recording changed.
TEST_F(ItemExport, ACopyOnAnotherVolumeIsMadeAgainOnlyWhenTheRecordingChanged) {
    const SmallDisk cache(exportFolder(), "1m");
    if (!cache.mounted())
        GTEST_SKIP() << "mounting a tmpfs needs root";

    const auto copy = *state->exportableAudio(item("rec"));
    EXPECT_EQ(FileIO::readBytes(copy), kAudio);
    const auto made = inode(copy);
    EXPECT_EQ(state->exportableAudio(item("rec")), copy);
    EXPECT_EQ(inode(copy), made) << "an unchanged recording is not copied again";

    ASSERT_TRUE(FileIO::writeAtomically(
        item("rec").dir + QStringLiteral("/audio.m4a"), "the mix with system sound"));
    EXPECT_EQ(state->exportableAudio(item("rec")), copy);
    EXPECT_EQ(FileIO::readBytes(copy), QByteArray("the mix with system sound"));
}

TEST_F(ItemExport, NamesAreOneSafeComponentThatFitsAFileName) {
    const InterfaceLanguage polish("pl");
    addItem("long", QStringLiteral("Linia\nDruga\tz\u0007dzwonkiem ") + QString(300, u'ż'));
    state->reloadSessions();
    const auto name = QFileInfo(*state->exportableAudio(item("long"))).fileName();
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.startsWith(QStringLiteral("LiniaDrugazdzwonkiem żżż")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("ż – 3 mar 2025.m4a")));
    EXPECT_TRUE(QFileInfo::exists(exportFolder() + QStringLiteral("/long/") + name));
}

TEST_F(ItemExport, NoCopyWithoutAUsableRecordingOrId) {
    EXPECT_FALSE(state->exportableAudio(item("silent")));
    EXPECT_FALSE(state->recordingFile(item("silent")));

    EXPECT_EQ(state->recordingFile(item("rec")), item("rec").dir + QStringLiteral("/audio.m4a"));
    ASSERT_TRUE(state->exportableAudio(item("rec")));
    QFile::remove(item("rec").dir + QStringLiteral("/audio.m4a"));
    EXPECT_FALSE(state->recordingFile(item("rec")));
    state->setTitle(QStringLiteral("Po usunięciu"), item("rec"));
    EXPECT_FALSE(state->exportableAudio(item("rec"))) << "no recording file, nothing to hand on";

    addItem("escape", "Ucieczka", QStringLiteral("../rec/audio.m4a"));
    TestHome::writeFile("Vessamoor/sessions/odd/session.json", [] {
        SessionMeta meta;
        meta.id = QStringLiteral("..");
        meta.projectId = QStringLiteral("p");
        meta.kind = QStringLiteral("note");
        meta.startedAt = kThirdOfMarch;
        meta.audioFile = QStringLiteral("audio.m4a");
        return meta.encode();
    }());
    TestHome::writeFile("Vessamoor/sessions/odd/audio.m4a", kAudio);
    state->reloadSessions();
    EXPECT_FALSE(state->exportableAudio(item("escape"))) << "the recording must lie in the item";
    EXPECT_FALSE(state->exportableAudio(item(".."))) << "the id must be one path component";
    EXPECT_FALSE(
        QFileInfo::exists(exportFolder() + QStringLiteral("/rec/Ucieczka – 3 mar 2025.m4a")));
}

TEST_F(ItemExport, SaveReplacesTheChosenFileWhole) {
    const auto destination = TestHome::writeFile(QStringLiteral("Muzyka/plan.m4a"), "old");
    QSignalSpy errors(state.get(), &AppState::errorShown);
    waitFor(state->saveAudio(item("rec"), destination));
    EXPECT_EQ(FileIO::readBytes(destination), kAudio);
    EXPECT_NE(inode(destination), inode(item("rec").dir + QStringLiteral("/audio.m4a")))
        << "a copy, not a link into the library";
    EXPECT_TRUE(errors.isEmpty());

    waitFor(state->saveAudio(item("silent"), destination));
    EXPECT_TRUE(errors.isEmpty()) << "no recording, nothing to save";
}

TEST_F(ItemExport, AFailedSaveSaysWhyAndKeepsWhatWasThere) {
    const InterfaceLanguage polish("pl");
    // A folder where the file should go: it cannot be replaced by a file.
    const auto kept = TestHome::writeFile(QStringLiteral("Muzyka/plan.m4a/stare.txt"), "old");
    QSignalSpy errors(state.get(), &AppState::errorShown);
    waitFor(state->saveAudio(item("rec"), QFileInfo(kept).path()));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(
        errors.first().first().toString(), QStringLiteral("Nie udało się zapisać: Is a directory"));
    EXPECT_EQ(FileIO::readBytes(kept), QByteArray("old"));
}

TEST_F(ItemExport, RevealShowsTheExportedNoteElseTheItemFolder) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    FileManagerServer server;
    ASSERT_TRUE(server.start(bus.address()));
    const auto note = TestHome::writeFile(QStringLiteral("repo/notes/plan.md"), "# Plan");
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/rec/output.txt"), note.toUtf8() + "\n");
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/silent/output.txt"), "relative/note.md");
    state->reloadSessions();

    state->revealInFileManager(item("rec"));
    state->revealInFileManager(item("silent"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.shown.size() == 2; }, 5000));
    EXPECT_EQ(server.shown[0], QStringList{QUrl::fromLocalFile(note).toString()});
    EXPECT_EQ(server.shown[1], QStringList{QUrl::fromLocalFile(item("silent").dir).toString()});
}

} // namespace
