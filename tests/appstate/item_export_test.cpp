/*
 * Tests how AppState hands out an item's recording: exportableAudio makes a readable copy in a
 * folder per item id under a private cache folder, saveAudio writes the recording to a path the
 * user chose, and both run on the background pool while audioExports marks the item busy and
 * errorShown reports failures. A copy must be a file of its own (another inode, one link) that
 * follows the recording and the title as they are now. It must never be written outside its
 * folder, and must go when the item is deleted for good, when the state is destroyed, or at the
 * next start through tidyLeftovers. The helpers compare inodes, find every file holding given
 * bytes, and hold every pool thread busy to show work leaves the GUI thread.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QtConcurrent>

#include "appstate/app_state.h"
#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/eventually.h"
#include "support/file_manager_server.h"
#include "support/growing_file.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/notification_server.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// The bytes of every recording unless a test passes others, so a copy can be told from the
// original by content.
const QByteArray kAudio = "pretend AAC";
// The start time of every added item; it gives the date at the end of each exported name, such as
// "3 mar 2025" in Polish.
const QDateTime kThirdOfMarch(QDate(2025, 3, 3), QTime(12, 0), Qt::UTC);

QString exportFolder() {
    // Under the cache folder named by XDG_CACHE_HOME, read from the environment on each call.
    return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vessamoor/Vessamoor-eksport");
}

struct stat statOf(const QString& path) {
    // lstat, so a link is described itself rather than its target; the return value is not
    // checked.
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A file that shares nothing with the recording: another inode and no other name.
void expectOwnFile(const QString& path, const QString& recording) {
    EXPECT_NE(statOf(path).st_ino, statOf(recording).st_ino) << path.toStdString();
    // A link count of one rules out the copy being a hard link to the recording or to anything
    // else.
    EXPECT_EQ(statOf(path).st_nlink, 1u) << path.toStdString();
    EXPECT_EQ(statOf(recording).st_nlink, 1u);
}

// Every file under the home folder that holds `bytes`, links not followed.
QStringList filesHolding(const QByteArray& bytes) {
    QStringList found;
    QDirIterator walk(TestHome::path(),
        QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const auto path = walk.next();
        // Whole contents must match, so a file that only begins with the bytes is not counted.
        if (FileIO::readBytes(path) == bytes)
            found.append(path);
    }
    return found;
}

void waitFor(QFuture<void> future) {
    // qWaitFor keeps processing events while it waits, up to ten seconds, so queued signals are
    // delivered meanwhile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
}

// Every thread of the application's background pool held until release(): work queued
// meanwhile waits, so what is done before release() was done on the calling thread.
class BusyPool {
public:
    // Queues one blocking task per pool thread and waits until each has started, so every thread
    // is taken before the constructor returns.
    BusyPool() {
        auto* pool = BackgroundPool::instance();
        for (int i = 0; i < pool->maxThreadCount(); ++i) {
            (void)QtConcurrent::run(pool, [this] {
                m_started.release();
                // Let go after a minute at worst, so a missed release fails the test, not hangs it.
                m_release.tryAcquire(1, 60'000);
            });
        }
        // Blocks until as many tasks have begun as the pool has threads.
        m_started.acquire(pool->maxThreadCount());
    }
    // Releasing again in the destructor frees the threads even when a failed assertion leaves the
    // test early.
    ~BusyPool() { release(); }
    // One permit per task queued in the constructor.
    void release() { m_release.release(BackgroundPool::instance()->maxThreadCount()); }

private:
    QSemaphore m_started;
    QSemaphore m_release;
};

// Evaluated during static initialisation, before any test in this file runs.
const bool kRevealBus = PrivateSessionBus::firstFor("ItemExport");

class ItemExport : public ::testing::Test {
protected:
    void SetUp() override {
        writeConfig(configWith({project("p", "Projekt")}));
        // The title holds a slash and a colon, which the exported name must not keep as they are.
        addItem("rec", "Plan 2025/26: budżet");
        writeItem("silent", "p");
        state = std::make_unique<AppState>();
    }
    // The bytes always go to audio.m4a, whatever audioFile says, so an audioFile naming another
    // path points away from them.
    static void addItem(const QString& id, const QString& title,
        const QString& audioFile = QStringLiteral("audio.m4a"), const QByteArray& audio = kAudio) {
        writeItem(id, "p", std::nullopt, kThirdOfMarch, [&](SessionMeta& meta) {
            meta.title = title;
            meta.audioFile = audioFile;
        });
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/audio.m4a").arg(id), audio);
    }
    SessionItem item(const char* id) { return *state->item(QString::fromUtf8(id)); }
    QString recording(const char* id) { return item(id).dir + QStringLiteral("/audio.m4a"); }
    // The readable copy as exportableAudio hands it out, once it is made.
    std::optional<QString> shared(const SessionItem& target) {
        auto future = state->exportableAudio(target);
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        // A future can finish without a result, so the count is checked before result() is read.
        return future.resultCount() ? future.result() : std::nullopt;
    }
    std::optional<QString> shared(const char* id) { return shared(item(id)); }
    std::unique_ptr<AppState> state;
};

TEST_F(ItemExport, TheReadableCopyIsAFileOfItsOwnInAPrivateCacheFolder) {
    const InterfaceLanguage polish("pl");
    QSignalSpy changes(state.get(), &AppState::audioExportsChanged);
    auto future = state->exportableAudio(item("rec"));
    // The item is in the sharing set from the moment exportableAudio returns until its copy is
    // done.
    EXPECT_EQ(state->audioExports.sharing, QSet<QString>{"rec"}) << "busy while it is made";
    // Asked again while the first copy is still being made.
    auto again = state->exportableAudio(item("rec"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    EXPECT_TRUE(state->audioExports.sharing.isEmpty());
    // Two signals, one on entering the busy set and one on leaving it; a second copy would add
    // more.
    EXPECT_EQ(changes.size(), 2) << "asked again meanwhile: one copy made";
    const auto copy = future.result();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again.isFinished(); }, 10000));
    EXPECT_EQ(again.result(), copy);
    ASSERT_TRUE(copy);
    EXPECT_EQ(
        *copy, exportFolder() + QStringLiteral("/rec/Plan 2025-26 - budżet – 3 mar 2025.m4a"));
    EXPECT_EQ(FileIO::readBytes(*copy), kAudio);
    expectOwnFile(*copy, recording("rec"));
    // The cache folder is open to its owner only.
    EXPECT_EQ(QFileInfo(qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/vessamoor"))
                  .permissions(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
            | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);

    // A program writing into the file it was handed changes neither the recording nor what is
    // handed out next.
    ASSERT_TRUE(FileIO::writeAtomically(*copy, "edited by another program"));
    EXPECT_EQ(FileIO::readBytes(recording("rec")), kAudio);
    EXPECT_FALSE(state->readyAudioCopy(item("rec")));
    EXPECT_EQ(shared("rec"), copy);
    EXPECT_EQ(FileIO::readBytes(*copy), kAudio);

    const InterfaceLanguage english("en");
    // The same date in English capitalises the month.
    EXPECT_EQ(state->readableAudioName(item("rec")), "Plan 2025-26 - budżet – 3 Mar 2025.m4a");
}

TEST_F(ItemExport, TheCopyIsAlwaysTheRecordingAsItIsNowAndANewNameReplacesIt) {
    const auto copies
        = [] { return QDir(exportFolder() + QStringLiteral("/rec")).entryList(QDir::Files); };
    const InterfaceLanguage polish("pl");
    const auto first = *shared("rec");
    // The inode is kept to tell whether a later request copies again.
    const auto made = statOf(first).st_ino;
    EXPECT_EQ(state->readyAudioCopy(item("rec")), first);
    EXPECT_EQ(shared("rec"), first);
    EXPECT_EQ(statOf(first).st_ino, made) << "an unchanged recording is not copied again";

    // Finished again under the same name, as a note stopped by a full disk is once it has room.
    ASSERT_TRUE(FileIO::writeAtomically(recording("rec"), "the mix with system sound"));
    EXPECT_FALSE(state->readyAudioCopy(item("rec")));
    EXPECT_EQ(shared("rec"), first);
    EXPECT_EQ(FileIO::readBytes(first), QByteArray("the mix with system sound"));
    expectOwnFile(first, recording("rec"));
    EXPECT_EQ(copies().size(), 1);

    // A new title makes the ready copy stale; the next copy takes the new name and replaces the
    // old one rather than adding to it.
    state->setTitle(QStringLiteral("Nowa nazwa"), item("rec"));
    EXPECT_FALSE(state->readyAudioCopy(item("rec")));
    ASSERT_TRUE(shared("rec"));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("Nowa nazwa – 3 mar 2025.m4a")});

    // Switching the language alone renames the copy as well.
    const InterfaceLanguage english("en");
    ASSERT_TRUE(shared("rec"));
    EXPECT_EQ(copies(), QStringList{QStringLiteral("Nowa nazwa – 3 Mar 2025.m4a")});
}

TEST_F(ItemExport, NamesAreOneSafeComponentThatFitsAFileName) {
    const InterfaceLanguage polish("pl");
    // Newline, tab and the bell character are dropped, not turned into spaces, and 300 two-byte
    // letters push the name well past 255 bytes.
    addItem("long", QStringLiteral("Linia\nDruga\tz\u0007dzwonkiem ") + QString(300, u'ż'));
    state->reloadSessions();
    const auto name = *state->readableAudioName(item("long"));
    // The cut keeps the whole name within 255 UTF-8 bytes yet keeps the date and extension at its
    // end.
    EXPECT_LE(name.toUtf8().size(), 255);
    EXPECT_TRUE(name.startsWith(QStringLiteral("LiniaDrugazdzwonkiem żżż")));
    EXPECT_TRUE(name.endsWith(QStringLiteral("ż – 3 mar 2025.m4a")));
    EXPECT_EQ(shared("long"), exportFolder() + QStringLiteral("/long/") + name);
}

TEST_F(ItemExport, NoCopyWithoutAUsableRecordingOrId) {
    // The silent item has no recording, so it has no recording file, no name and no copy.
    EXPECT_FALSE(shared("silent"));
    EXPECT_FALSE(state->recordingFile(item("silent")));
    EXPECT_FALSE(state->readableAudioName(item("silent")));

    EXPECT_EQ(state->recordingFile(item("rec")), recording("rec"));
    ASSERT_TRUE(shared("rec"));
    // Once the recording is removed, neither a ready copy nor a new one is given.
    QFile::remove(recording("rec"));
    EXPECT_FALSE(state->recordingFile(item("rec")));
    EXPECT_FALSE(state->readyAudioCopy(item("rec")));
    EXPECT_FALSE(shared("rec")) << "no recording file, nothing to hand on";

    // The recording named as ../rec/audio.m4a would lead out of the item's folder to rec's
    // recording.
    addItem("escape", "Ucieczka", QStringLiteral("../rec/audio.m4a"));
    TestHome::writeFile("Vessamoor/sessions/odd/session.json", [] {
        SessionMeta meta;
        // An id of two dots would make the copy folder's path climb out of the cache folder.
        meta.id = QStringLiteral("..");
        meta.projectId = QStringLiteral("p");
        meta.kind = QStringLiteral("note");
        meta.startedAt = kThirdOfMarch;
        meta.audioFile = QStringLiteral("audio.m4a");
        return meta.encode();
    }());
    TestHome::writeFile("Vessamoor/sessions/odd/audio.m4a", kAudio);
    state->reloadSessions();
    EXPECT_FALSE(shared("escape")) << "the recording must lie in the item";
    EXPECT_FALSE(shared("..")) << "the id must be one path component";
    // Nothing was copied under the escaping item's title into rec's folder.
    EXPECT_FALSE(
        QFileInfo::exists(exportFolder() + QStringLiteral("/rec/Ucieczka – 3 mar 2025.m4a")));
}

// Where the item's folder of copies should be: a file stops the copy, a link is not followed.
TEST_F(ItemExport, ACopyThatCannotBeMadeSaysWhyAndWritesNothingElsewhere) {
    const InterfaceLanguage polish("pl");
    QSignalSpy errors(state.get(), &AppState::errorShown);
    const auto blocker
        = TestHome::writeFile(QStringLiteral(".cache/vessamoor/Vessamoor-eksport/rec"), "mine");
    EXPECT_FALSE(shared("rec"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.first().first().toString(),
        QStringLiteral("Nie udało się zapisać: Not a directory"));
    // The error is reported and the blocking file keeps its bytes.
    EXPECT_EQ(FileIO::readBytes(blocker), "mine");

    ASSERT_TRUE(QFile::remove(blocker));
    const auto usersFolder = TestHome::path() + QStringLiteral("/Muzyka");
    ASSERT_TRUE(QDir().mkpath(usersFolder));
    // A link to a folder of the user's stands in the same place and must not be followed.
    ASSERT_TRUE(QFile::link(usersFolder, blocker));
    EXPECT_FALSE(shared("rec"));
    EXPECT_EQ(errors.size(), 2);
    EXPECT_TRUE(QDir(usersFolder).isEmpty());
    // The item leaves the sharing set after a failed copy too.
    EXPECT_TRUE(state->audioExports.sharing.isEmpty());
}

TEST_F(ItemExport, SaveReplacesTheChosenFileWholeWithAFileOfItsOwn) {
    const auto destination = TestHome::writeFile(QStringLiteral("Muzyka/plan.m4a"), "old");
    QSignalSpy errors(state.get(), &AppState::errorShown);
    // saveAudio replaces the file at the given path.
    const auto saved = state->saveAudio(item("rec"), destination);
    EXPECT_EQ(state->audioExports.saving, QSet<QString>{"rec"}) << "busy while it is saved";
    waitFor(saved);
    EXPECT_TRUE(state->audioExports.saving.isEmpty());
    EXPECT_EQ(FileIO::readBytes(destination), kAudio);
    // The saved file is a new file of its own, not a link to the recording.
    expectOwnFile(destination, recording("rec"));
    EXPECT_TRUE(errors.isEmpty());
    // Saving writes straight to the destination and leaves no cache folder behind.
    EXPECT_FALSE(QFileInfo::exists(exportFolder())) << "nothing is left in the cache";

    // The recording as it is when the user saves.
    ASSERT_TRUE(FileIO::writeAtomically(recording("rec"), "the mix with system sound"));
    // A second save writes the recording as it now is.
    waitFor(state->saveAudio(item("rec"), destination));
    EXPECT_EQ(FileIO::readBytes(destination), QByteArray("the mix with system sound"));

    // An item without a recording saves nothing and reports no error.
    waitFor(state->saveAudio(item("silent"), destination));
    EXPECT_TRUE(errors.isEmpty()) << "no recording, nothing to save";
}

TEST_F(ItemExport, DeletingForGoodLeavesNoCopyOfTheRecordingUnderTheHome) {
    // Handed out before it was deleted, or still being copied when it was.
    const struct {
        // The ids look like the names of item folders, which the start-up tidy test also relies
        // on.
        const char* id;
        bool waitForTheCopy;
        bool emptyTrash;
    } cases[] = {{"2025-03-03_120000_p", true, false}, {"2025-03-03_120001_p", true, true},
        {"2025-03-03_120002_p", false, false}, {"2025-03-03_120003_p", false, true}};
    for (const auto& c : cases) {
        addItem(c.id, QStringLiteral("Rozmowa"), QStringLiteral("audio.m4a"),
            QByteArray("recording of ") + c.id);
    }
    state->reloadSessions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QByteArray audio = QByteArray("recording of ") + c.id;
        auto copy = state->exportableAudio(item(c.id));
        if (c.waitForTheCopy) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return copy.isFinished(); }, 10000));
            ASSERT_TRUE(copy.result());
            // Two files hold these bytes: the recording and its copy.
            ASSERT_EQ(filesHolding(audio).size(), 2);
        }
        state->trashItem(item(c.id));
        if (c.emptyTrash)
            state->emptyTrash();
        else
            state->deleteForever(state->config.trash->last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.isFinished(); }, 10000));
        // Only the item's own folder, in the system trash where the user sent it, once the
        // removal in the background is done.
        ASSERT_TRUE(QTest::qWaitFor([&] { return filesHolding(audio).size() == 1; }, 10000));
        // Whatever path the future gave no longer exists.
        EXPECT_FALSE(copy.resultCount() && copy.result() && QFileInfo::exists(*copy.result()));
        const auto found = filesHolding(audio);
        ASSERT_EQ(found.size(), 1) << found.join(u' ').toStdString();
        // The one left is the recording in the system trash under the item's id.
        EXPECT_TRUE(found.first().endsWith(QStringLiteral("/Trash/files/%1/audio.m4a").arg(c.id)))
            << found.first().toStdString();
        // The copy's folder goes after the copy.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !QFileInfo::exists(exportFolder() + u'/' + c.id); }, 10000));
    }
}

// Unlinking a large copy takes a while, so the window never waits for it: while every
// background thread is busy, a delete for good returns with the copy still there; it goes once
// a thread is free.
TEST_F(ItemExport, DeletingForGoodRemovesTheCopyOffTheGuiThread) {
    const struct {
        const char* id;
        bool emptyTrash;
    } cases[] = {{"2025-03-03_120000_p", false}, {"2025-03-03_120001_p", true}};
    for (const auto& c : cases)
        addItem(c.id, QStringLiteral("Rozmowa"));
    state->reloadSessions();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto copy = shared(c.id);
        ASSERT_TRUE(copy);
        state->trashItem(item(c.id));
        BusyPool busy;
        if (c.emptyTrash)
            state->emptyTrash();
        else
            state->deleteForever(state->config.trash->last());
        // With every thread busy, the copy is still there when the delete returns, which shows it
        // was not removed on this thread.
        EXPECT_TRUE(QFileInfo::exists(*copy)) << "removed on the GUI thread";
        busy.release();
        // The copy goes, then its folder.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return !QFileInfo::exists(exportFolder() + u'/' + c.id); }, 10000));
        EXPECT_FALSE(QFileInfo::exists(*copy));
    }
}

// Deleting an item for good, or emptying the trash, while "Udostępnij" copies its recording
// stops the copy at its next chunk instead of letting it write on into a file already unlinked
// (the recording is still being written, so the copy could not end before it). Nothing of the
// copy stays; the user's files in the cache, and another item's copy, stay as they were.
TEST_F(ItemExport, DeletingForGoodStopsTheCopyBeingMade) {
    const InterfaceLanguage polish("pl");
    const struct {
        const char* id;
        bool emptyTrash;
    } cases[] = {{"2025-03-03_120000_p", false}, {"2025-03-03_120001_p", true}};
    for (const auto& c : cases)
        addItem(c.id, QStringLiteral("Rozmowa"));
    state->reloadSessions();
    const auto outside = TestHome::writeFile(QStringLiteral("Muzyka/Rozmowa.m4a"), "mine");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QString id = QString::fromUtf8(c.id);
        // The folder this item's copies go to.
        const auto folder = exportFolder() + u'/' + id;
        QHash<QString, QByteArray> users;
        // Look-alikes in and around the item's folder: a note, a .bak, a hidden name with a
        // five-letter suffix, a copy-like name in another item's folder and one in a folder not
        // named like an item.
        for (const auto& relative : {id + QStringLiteral("/notatki.txt"),
                 id + QStringLiteral("/Rozmowa – 3 mar 2025.m4a.bak"),
                 id + QStringLiteral("/.Rozmowa – 3 mar 2025.m4a.Ab12C"),
                 QStringLiteral("2025-03-03_120002_p/Rozmowa – 3 mar 2025.m4a"),
                 QStringLiteral("moje/Rozmowa – 3 mar 2025.m4a")}) {
            users.insert(TestHome::writeFile(
                             QStringLiteral(".cache/vessamoor/Vessamoor-eksport/") + relative,
                             relative.toUtf8()),
                relative.toUtf8());
        }
        const auto link = folder + QStringLiteral("/Link – 3 mar 2025.m4a");
        // A link among the copies pointing at a file of the user's outside the cache.
        ASSERT_TRUE(QFile::link(outside, link));

        // A recording that keeps growing toward a 1 GiB limit (1LL << 30 bytes) while the copy
        // reads it, so the copy cannot end by reaching its end.
        GrowingFile growing(recording(c.id), folder, 1LL << 30);
        auto copy = state->exportableAudio(item(c.id));
        ASSERT_TRUE(QTest::qWaitFor([&] { return growing.copying(); }, 60000));
        state->trashItem(item(c.id));
        if (c.emptyTrash)
            state->emptyTrash();
        else
            state->deleteForever(state->config.trash->last());
        ASSERT_TRUE(QTest::qWaitFor([&] { return copy.isFinished(); }, 60000));
        // The copy stopped before the recording grew to its limit.
        EXPECT_FALSE(growing.reachedLimit()) << "the copy went on to the recording's end";
        growing.stop();
        // The future ends without a copy to hand out.
        EXPECT_FALSE(copy.resultCount() && copy.result());

        // Only the user's files and the link stay, once the removal in the background is done.
        QStringList expected{QStringLiteral("Link – 3 mar 2025.m4a"), QStringLiteral("notatki.txt"),
            QStringLiteral("Rozmowa – 3 mar 2025.m4a.bak"),
            QStringLiteral(".Rozmowa – 3 mar 2025.m4a.Ab12C")};
        expected.sort();
        const auto left = [&] {
            auto names = QDir(folder).entryList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
            names.sort();
            return names;
        };
        // The removal runs in the background, so it is awaited first; the exact comparison then
        // prints any difference.
        EXPECT_EVENTUALLY(left() == expected, 10000);
        EXPECT_EQ(left(), expected);
        for (auto file = users.cbegin(); file != users.cend(); ++file)
            EXPECT_EQ(FileIO::readBytes(file.key()), file.value()) << file.key().toStdString();
        // The link is still a link to the same file, and that file is untouched.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside);
        EXPECT_EQ(FileIO::readBytes(outside), QByteArray("mine"));
    }
}

TEST_F(ItemExport, CopiesLastUntilTheStateGoes) {
    addItem("2025-03-03_120000_p", QStringLiteral("Rozmowa"));
    state->reloadSessions();
    const auto copy = *shared("rec");
    // One still being copied as the application quits goes too.
    (void)state->exportableAudio(item("2025-03-03_120000_p"));
    state.reset();
    // The finished copy is gone once the state is destroyed.
    EXPECT_FALSE(QFileInfo::exists(copy));
    // Neither copy left anything, not even the per-item folders.
    EXPECT_EQ(
        QDir(exportFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());
}

// A quit cuts off a copy still running, however long it would take, and leaves no part of it:
// the recording is still being written, so the copy could not end before it.
TEST_F(ItemExport, AQuitCutsOffTheCopiesRunningAndLeavesNothingOfThem) {
    const auto chosen = TestHome::writeFile(QStringLiteral("Muzyka/plan.m4a"), "old");
    const struct {
        const char* name;
        QString copies;
        std::function<void(AppState&, const SessionItem&)> start;
    } cases[] = {
        {"shared", exportFolder(),
            [](AppState& quitting, const SessionItem& target) {
                (void)quitting.exportableAudio(target);
            }},
        {"saved", QFileInfo(chosen).path(),
            [&](AppState& quitting, const SessionItem& target) {
                (void)quitting.saveAudio(target, chosen);
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        state = std::make_unique<AppState>();
        GrowingFile growing(recording("rec"), c.copies, 1LL << 30);
        c.start(*state, item("rec"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return growing.copying(); }, 60000));
        // Destroying the state must cut off the running copy rather than wait for it.
        state.reset();
        EXPECT_FALSE(growing.reachedLimit()) << "the quit waited for the copy to end";
        growing.stop();

        EXPECT_EQ(
            QDir(exportFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList());
        // Nothing partial is left beside the chosen file.
        EXPECT_EQ(QDir(QFileInfo(chosen).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("plan.m4a")});
        // The chosen file keeps its old contents because the save was cut off.
        EXPECT_EQ(FileIO::readBytes(chosen), QByteArray("old")) << "the chosen file stays";
    }
}

// What a crash left: every copy of an earlier run goes at the next start, whether or not its
// item is still there; the user's look-alikes and links stay, and so do this run's copies.
TEST_F(ItemExport, AStartRemovesTheCopiesAnEarlierRunLeftAndNothingElse) {
    const InterfaceLanguage polish("pl");
    // An id with no item, an item whose copy is from an earlier run, and an item shared during
    // this run.
    const QString gone = QStringLiteral("2024-05-01_093000_alfa");
    const QString kept = QStringLiteral("2025-03-03_120000_p");
    const QString sharedNow = QStringLiteral("2025-03-03_120001_p");
    addItem(kept, QStringLiteral("Rozmowa"));
    addItem(sharedNow, QStringLiteral("Rozmowa"));
    const auto plant = [](const QString& relative, const QByteArray& bytes) {
        return TestHome::writeFile(
            QStringLiteral(".cache/vessamoor/Vessamoor-eksport/") + relative, bytes);
    };
    // Leftovers that must go: a finished copy, a hidden partial one with a six-letter suffix, a
    // name in English without an extension, and a copy of an item that still exists.
    const QStringList earlier{plant(gone + QStringLiteral("/Rozmowa – 1 maj 2024.m4a"), "a"),
        plant(gone + QStringLiteral("/.Rozmowa – 1 maj 2024.m4a.Ab12Cd"), "a, cut off"),
        plant(gone + QStringLiteral("/Call – 1 May 2024"), "a"),
        plant(kept + QStringLiteral("/Rozmowa – 3 mar 2025.m4a"), "b")};
    // The user's: other names, a folder not named as an item, links out of the cache.
    QHash<QString, QByteArray> users;
    // The five-letter hidden suffix stays here, while the six-letter one above goes.
    for (const auto& relative : {gone + QStringLiteral("/notatki.txt"),
             gone + QStringLiteral("/Rozmowa – 1 maj 2024.m4a.bak"),
             gone + QStringLiteral("/.Rozmowa – 1 maj 2024.m4a.Ab12C"),
             QStringLiteral("moje/Rozmowa – 1 maj 2024.m4a"),
             QStringLiteral("Rozmowa – 1 maj 2024.m4a")})
        users.insert(plant(relative, relative.toUtf8()), relative.toUtf8());
    const auto outside
        = TestHome::writeFile(QStringLiteral("Muzyka/Rozmowa – 1 maj 2024.m4a"), "mine");
    users.insert(outside, "mine");
    const auto fileLink = exportFolder() + u'/' + gone + QStringLiteral("/Link – 1 maj 2024.m4a");
    const auto folderLink = exportFolder() + QStringLiteral("/2024-05-01_093001_alfa");
    ASSERT_TRUE(QFile::link(outside, fileLink));
    // A link named like an item's folder pointing out of the cache, whose contents must not be
    // touched.
    ASSERT_TRUE(QFile::link(QFileInfo(outside).path(), folderLink));
    QDirIterator walk(TestHome::path(),
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (walk.hasNext())
        TestHome::makeOld(walk.next());

    state->reloadSessions();
    const auto current = *shared(sharedNow.toUtf8().constData());
    // The tidy is waited on so the checks see its end.
    state->tidyLeftovers().waitForFinished();

    for (const auto& path : earlier)
        EXPECT_FALSE(QFileInfo::exists(path)) << path.toStdString();
    // The existing item's folder of old copies goes with them.
    EXPECT_FALSE(QFileInfo::exists(exportFolder() + u'/' + kept));
    for (auto file = users.cbegin(); file != users.cend(); ++file)
        EXPECT_EQ(FileIO::readBytes(file.key()), file.value()) << file.key().toStdString();
    EXPECT_EQ(QFileInfo(fileLink).symLinkTarget(), outside);
    EXPECT_EQ(QFileInfo(folderLink).symLinkTarget(), QFileInfo(outside).path());
    // The copy made during this run keeps its contents.
    EXPECT_EQ(FileIO::readBytes(current), kAudio) << "this run's copy stays";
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
    // The folder and its file remain as they were.
    EXPECT_EQ(FileIO::readBytes(kept), QByteArray("old"));
}

TEST_F(ItemExport, RevealShowsTheExportedNoteElseTheItemFolder) {
    PrivateSessionBus bus;
    ASSERT_TRUE(bus.running());
    FileManagerServer server;
    ASSERT_TRUE(server.start(bus.address()));
    const auto note = TestHome::writeFile(QStringLiteral("repo/notes/plan.md"), "# Plan");
    // rec's output.txt holds an absolute path with a trailing newline; silent's holds a relative
    // one.
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/rec/output.txt"), note.toUtf8() + "\n");
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/silent/output.txt"), "relative/note.md");
    state->reloadSessions();

    state->revealInFileManager(item("rec"));
    state->revealInFileManager(item("silent"));
    // Both requests reach the file manager on the private session bus, in order.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.shown.size() == 2; }, 5000));
    // The newline is dropped and the exported note is shown.
    EXPECT_EQ(server.shown[0], QStringList{QUrl::fromLocalFile(note).toString()});
    // A relative path is not followed; the item's own folder is shown instead.
    EXPECT_EQ(server.shown[1], QStringList{QUrl::fromLocalFile(item("silent").dir).toString()});
}

} // namespace
