/*
 * Tests for adding screenshots to an existing item. The helpers are Screens::itemWithScreens(),
 * which writes item i-1 in alfa/g-1 with screenshot records and files, and add(), which waits for
 * the addScreens coroutine. The tests cover how screen numbers are read from file names, how
 * copies are numbered, and how an image-only selection is told apart from other files. They also
 * cover whether an analysed item is analysed again, and the refusals, which leave the item as it
 * was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include <QCoro/QCoroTask>

#include "capture/sounds.h"
#include "import_library.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

// A screenshot record with only its file path set.
Screenshot screenshot(const QString& file) {
    Screenshot screen;
    screen.file = file;
    return screen;
}

class Screens : public ImportLibrary {
protected:
    // An item of "alfa"/"g-1" with the given screenshot records (files written too).
    SessionItem itemWithScreens(const QStringList& files, bool analysed = false) {
        // Writes session meta with one record per given file, dated and filed under alfa/g-1.
        const auto dir = LibraryFixture::writeItem(QStringLiteral("i-1"), QStringLiteral("alfa"),
            QStringLiteral("g-1"), QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
            [&](SessionMeta& meta) {
                for (const auto& file : files)
                    meta.screens.append(screenshot(file));
            });
        // The images also exist on disk, so new copies must be numbered around them.
        for (const auto& file : files)
            TestHome::writeFile("Vessamoor/sessions/i-1/" + file, "old");
        // A result file marks the item as analysed, which AnAnalysedItemIsAnalysedAgain relies on.
        if (analysed)
            LibraryFixture::writeResult(QStringLiteral("i-1"), {});
        LibraryFixture::writeStatus(QStringLiteral("i-1"), "done");
        // Reloaded so state->item() sees the written files. The returned item is what add()
        // targets.
        state->reloadSessions();
        return *state->item(QStringLiteral("i-1"));
    }

    bool add(const QStringList& files, const SessionItem& target) {
        // waitFor runs the event loop until the coroutine finishes and gives back its result.
        return QCoro::waitFor(state->addScreens(files, target));
    }

    QStringList storedScreens() const {
        QStringList files;
        // Reads the meta from disk, so the checks see what was persisted rather than what is in
        // memory.
        const auto meta = SessionMeta::load(Paths::sessions() + "/i-1");
        for (const auto& screen : meta->screens)
            files.append(screen.file);
        return files;
    }
};

// screenCount() gives the highest number among names of the form "screens/<digits>.png", not the
// number of records. For example, {012} gives 12. Names in another folder, non-digit stems and the
// bare folder are ignored, leaving 12345 in the last case.
TEST_F(Screens, CountReadsEveryDigitOfTheNames) {
    const struct {
        QStringList files;
        int count;
    } cases[] = {
        {{}, 0},
        {{"screens/001.png", "screens/003.png", "screens/002.png"}, 3},
        {{"screens/012.png"}, 12},
        {{"screens/999.png", "screens/1000.png"}, 1000},
        {{"screens/12345.png", "files/900.png", "screens/abc.png", "screens/"}, 12345},
    };
    for (const auto& c : cases) {
        QList<Screenshot> screens;
        for (const auto& file : c.files)
            screens.append(screenshot(file));
        EXPECT_EQ(AppState::screenCount(screens), c.count) << c.files.join(u' ').toStdString();
    }
}

// Numbering starts after the given count: 4 gives 005. "b.png" fails to copy and is skipped. 006
// is already on disk and kept, so c.jpg lands on 007. Every copy gets a .png name, and window
// keeps the source file name.
TEST_F(Screens, CopyNumbersAfterTheExistingAndSkipsFailures) {
    const auto dir = TestHome::path() + "/item";
    // A file already lying at a number is never replaced.
    TestHome::writeFile("item/screens/006.png", "stored");
    const auto stored = AppState::copyScreens(
        {picture("a.png"), material("b.png", "broken"), picture("c.jpg"), picture("d.bmp")}, dir,
        4);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0].file, "screens/005.png");
    EXPECT_EQ(stored[1].file, "screens/007.png");
    EXPECT_EQ(stored[2].file, "screens/008.png");
    EXPECT_EQ(stored[1].window, "c.jpg");
    EXPECT_EQ(FileIO::readBytes(dir + "/screens/006.png"), "stored");
    EXPECT_EQ(QDir(dir + "/screens").entryList(QDir::Files | QDir::Hidden).size(), 4)
        << "no temporary file stays behind";

    // Past 999 the names grow to four digits.
    const auto large = AppState::copyScreens({picture("e.png")}, dir, 999);
    ASSERT_EQ(large.size(), 1);
    EXPECT_EQ(large[0].file, "screens/1000.png");
}

TEST_F(Screens, AddedImagesContinueTheNumbering) {
    const struct {
        QStringList existing;
        QStringList added;
    } cases[] = {
        {{}, {"screens/001.png"}},
        {{"screens/001.png", "screens/002.png", "screens/003.png"}, {"screens/004.png"}},
        {{"screens/012.png"}, {"screens/013.png"}},
        {{"screens/999.png", "screens/1000.png"}, {"screens/1001.png"}},
    };
    // Each case starts from an empty sessions folder. The upper-case ".PNG" source extension is
    // still accepted.
    for (const auto& c : cases) {
        QDir(Paths::sessions()).removeRecursively();
        const auto target = itemWithScreens(c.existing);
        ASSERT_TRUE(add({picture("Nowy.PNG")}, target));
        EXPECT_EQ(storedScreens(), c.existing + c.added);
    }
}

// In a mixed selection only the images are added and the PDF is dropped. A PDF on its own becomes
// a new "file" item in the target's group. madeItems() also lists i-1 itself, hence the counts 1
// and 2.
TEST_F(Screens, OnlyImagesAreAddedAndOtherFilesBecomeItems) {
    const auto target = itemWithScreens({});
    const auto pdf = material("Oferta.pdf", "%PDF");
    ASSERT_TRUE(add({picture("a.Jpg"), pdf, picture("b.png")}, target));
    EXPECT_EQ(storedScreens(), (QStringList{"screens/001.png", "screens/002.png"}));
    EXPECT_EQ(madeItems().size(), 1) << "the PDF beside images is ignored";

    ASSERT_TRUE(add({pdf}, target));
    const auto items = madeItems();
    ASSERT_EQ(items.size(), 2);
    // The list order is not relied on.
    const auto made = items[0].id == "i-1" ? items[1] : items[0];
    EXPECT_EQ(made.kind, "file");
    EXPECT_EQ(made.groupId, "g-1");
}

// The item has a result and the project uses claude. Left at default, auto-analysis starts the
// pipeline, which clears pendingChanges and writes context.md. Switched off, the item is only
// flagged with pendingChanges set to true.
TEST_F(Screens, AnAnalysedItemIsAnalysedAgain) {
    for (const bool autoAnalyze : {true, false}) {
        QDir(Paths::sessions()).removeRecursively();
        state->updateConfig([&](AppConfig& config) {
            config.autoAnalyze = autoAnalyze ? std::nullopt : std::optional(false);
            config.projects[0].aiMode = AIMode::claude;
        });
        const auto target = itemWithScreens({}, true);
        ASSERT_TRUE(add({picture("a.png")}, target));
        // The script starts without the GUI thread waiting for it: the change is taken into
        // account once it has started.
        const auto expected = autoAnalyze ? std::nullopt : std::optional(true);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return SessionMeta::load(Paths::sessions() + "/i-1")->pendingChanges == expected;
            },
            5000))
            << "a started analysis takes the change into account";
        EXPECT_EQ(QFile::exists(Paths::sessions() + "/i-1/context.md"), autoAnalyze);
        // Lets the started work finish before the next round deletes the sessions folder.
        settle();
    }
}

// An item without a result is not flagged or processed; it is reloaded with the new screen.
TEST_F(Screens, AnItemWithoutAnalysisIsOnlyReloaded) {
    const auto target = itemWithScreens({});
    ASSERT_TRUE(add({picture("a.png")}, target));
    EXPECT_FALSE(SessionMeta::load(Paths::sessions() + "/i-1")->pendingChanges);
    EXPECT_TRUE(state->pipelineRunner().runningIds().isEmpty());
    EXPECT_EQ(state->item("i-1")->meta.screens.size(), 1);
}

// The busy check uses the status of the item passed in. An empty image file cannot be loaded, so
// nothing is stored. Each refusal reports one error, and session.json and the screens folder stay
// as they were.
TEST_F(Screens, RefusedWhileBusyOrWhenNothingCanBeStored) {
    auto target = itemWithScreens({"screens/001.png"});
    const auto before = FileIO::readBytes(Paths::sessions() + "/i-1/session.json");
    target.status = SessionStatus::transcribing;
    EXPECT_FALSE(add({picture("a.png")}, target));
    target.status = SessionStatus::done;
    EXPECT_FALSE(add({material("pusty.png", "")}, target));
    ASSERT_EQ(errors->size(), 2);
    EXPECT_EQ(errors->at(0).at(0).toString(),
        "Ten materiał jest właśnie przetwarzany — dodaj zrzuty, gdy skończy.");
    EXPECT_EQ(errors->at(1).at(0).toString(), "Nie udało się wczytać zrzutów.");
    EXPECT_EQ(FileIO::readBytes(Paths::sessions() + "/i-1/session.json"), before);
    EXPECT_EQ(QDir(Paths::sessions() + "/i-1/screens").entryList(QDir::Files).size(), 1);
}

} // namespace
