/*
 * Checks that an item folder copied outside the application, whose session.json still carries the
 * original's id, is listed, edited, linked, exported, trashed and deleted as an item of its own
 * while the original stays untouched. The CopiedItemFolder fixture writes the original with audio,
 * a note and a result naming c1 and c2, copies the folder byte for byte, then rewrites the copy's
 * audio and note so every read can be traced to one folder. It also adds a look-alike folder, a
 * look-alike file and two symbolic links. libraryBeside snapshots everything outside the folder
 * being acted on, and the tests compare that snapshot before and after each action to show that
 * nothing else changed.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "platform/system_trash.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Both records carry this id. The tests expect the original to be listed under it and the copy
// under its own folder name.
const QString kOriginal = QStringLiteral("2025-01-01_090000_kampania");
// The same folder copied in a file manager: the same record, the same id.
const QString kCopy = QStringLiteral("2025-01-01_090000_kampania (kopia)");
// Start time written into the original's record; the copy gets it through copyFolder.
const QDateTime kStart(QDate(2025, 1, 1), QTime(8, 0), Qt::UTC);

// Absolute path of an item's folder inside the library's sessions folder.
QString folderOf(const QString& name) {
    return Paths::sessions() + u'/' + name;
}

// The library without the item folder `name`: what an action on that item must leave as it is.
QMap<QString, QByteArray> libraryBeside(const QString& name) {
    // Keys are paths relative to the library root; directories end in '/' and map to empty bytes.
    auto contents = contentsOf(Paths::root());
    contents.removeIf([&](const auto& entry) {
        // The trailing '/' keeps the look-alikes. For kOriginal, the prefix
        // 'sessions/<kOriginal>/' matches neither 'sessions/<kOriginal> (kopia)/…' nor
        // 'sessions/<kOriginal>.txt', so both stay in the snapshot.
        return entry.key().startsWith(QStringLiteral("sessions/") + name + u'/');
    });
    // The application's own files change with any action: the library's configuration, the
    // exported notes' folder.
    contents.remove(QStringLiteral("config.json"));
    return contents;
}

// Recreates `from` under `to` entry by entry, hidden files included, as a file manager's copy
// would.
void copyFolder(const QString& from, const QString& to) {
    QDir().mkpath(to);
    QDirIterator walk(
        from, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo entry(walk.next());
        // Keeps the layout: an entry 'x/y' under `from` becomes `to` + '/x/y'.
        const auto target = to + u'/' + QDir(from).relativeFilePath(entry.filePath());
        // Directories are made explicitly so that empty subfolders are recreated too. A failed
        // file copy fails the test and ends this helper.
        if (entry.isDir())
            QDir().mkpath(target);
        else
            ASSERT_TRUE(QFile::copy(entry.filePath(), target));
    }
}

// True when a folder named `name` sits under 'files' in the home trash, which is where deleting
// forever is expected to move an item.
bool inSystemTrash(const QString& name) {
    return QFileInfo(SystemTrash::homeTrash() + QStringLiteral("/files/") + name).isDir();
}

// An item and its copy made in a file manager, among what a user keeps beside them: a folder
// and a file named like them, a link to the original among the items and one inside the copy.
class CopiedItemFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // The second project, "inny", gives the move edit a target.
        auto config = configWith({project("kampania", "Kampania"), project("inny", "Inny")});
        // Added screenshots are not analysed here: no script runs.
        config.autoAnalyze = false;
        writeConfig(config);
        writeItem(kOriginal, "kampania", std::nullopt, kStart, [](SessionMeta& meta) {
            meta.kind = QStringLiteral("note");
            meta.title = QStringLiteral("Kampania");
            meta.audioFile = QStringLiteral("audio.m4a");
        });
        writeResult(kOriginal, {"c1", "c2"});
        writeFile(kOriginal, "audio.m4a", "original recording");
        writeFile(kOriginal, "note.md", "original note");
        // Copied only after the original is complete, so the copy's session.json holds the
        // original's id.
        copyFolder(folderOf(kOriginal), folderOf(kCopy));
        // Edited in another program since: what is read from each folder can be told apart.
        writeFile(kCopy, "audio.m4a", "copy's recording");
        writeFile(kCopy, "note.md", "copy's note");

        // A folder named like the copy with ' 2' added, holding no record, and a text file named
        // like the original. Neither may be listed as an item.
        TestHome::writeFile(
            QStringLiteral("Vessamoor/sessions/%1 2/moje.txt").arg(kCopy), "the user's own");
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1.txt").arg(kOriginal), "a list");
        // A link to the original beside it and another inside the copy. The listing must skip the
        // first, and actions on either folder must leave both links as they are.
        EXPECT_TRUE(
            QFile::link(folderOf(kOriginal), folderOf(kOriginal + QStringLiteral(" link"))));
        EXPECT_TRUE(QFile::link(folderOf(kOriginal), folderOf(kCopy) + QStringLiteral("/źródło")));
        // Built only after every file is in place, so its first scan sees the whole library.
        state = std::make_unique<AppState>();
    }

    static void writeFile(const QString& item, const char* name, const QByteArray& bytes) {
        TestHome::writeFile(QStringLiteral("Vessamoor/sessions/%1/%2").arg(item, name), bytes);
    }

    // A missing id is recorded as a failure naming it, and a default SessionItem is returned so
    // the test can carry on.
    SessionItem item(const QString& id) const {
        const auto found = state->item(id);
        EXPECT_TRUE(found) << id.toStdString();
        return found.value_or(SessionItem{});
    }

    // Each listed item's id by its folder's name, the library and the trash.
    QMap<QString, QString> listed() const {
        // Keyed by folder name, so two items sharing one id still show as two entries. Comparing
        // against kApart checks both which folders are listed and the id each one gets.
        QMap<QString, QString> ids;
        for (const auto& each : state->sessions + state->trashedItems)
            ids.insert(QFileInfo(each.dir).fileName(), each.id);
        return ids;
    }

    static inline const QMap<QString, QString> kApart{{kOriginal, kOriginal}, {kCopy, kCopy}};

    std::unique_ptr<AppState> state;
};

TEST_F(CopiedItemFolder, TheTwoAreListedApartUnderIdsTheyKeep) {
    EXPECT_EQ(listed(), kApart) << "the look-alikes and the link are not items";
    EXPECT_EQ(item(kOriginal).dir, folderOf(kOriginal));
    EXPECT_EQ(item(kCopy).dir, folderOf(kCopy));
    EXPECT_EQ(item(kCopy).meta.id, kOriginal) << "its record is left as it is";

    const InterfaceLanguage polish("pl");
    ItemListModel rows(*state);
    ASSERT_EQ(rows.rowCount(), 2);
    QStringList shown;
    for (int row = 0; row < 2; ++row)
        shown.append(rows.index(row, 0).data().toString());
    // The copy's title is followed by ' · ' and its folder name so that the two identical titles
    // can be told apart; the original shows its bare title.
    EXPECT_EQ(shown, (QStringList{"Kampania", "Kampania · " + kCopy}));

    // Raw bytes of both records, compared after a reload and a restart to show that giving the
    // copy its own id is never written back.
    const auto records = [] {
        return QStringList{TestHome::readFile("Vessamoor/sessions/" + kOriginal + "/session.json"),
            TestHome::readFile("Vessamoor/sessions/" + kCopy + "/session.json")};
    };
    const auto written = records();
    state->reloadSessions();
    EXPECT_EQ(listed(), kApart) << "reloaded";
    state = std::make_unique<AppState>();
    EXPECT_EQ(listed(), kApart) << "restarted";
    EXPECT_EQ(records(), written) << "listing them writes nothing";
}

// Every edit, on either folder, is written into that folder alone and keeps the two apart.
TEST_F(CopiedItemFolder, EachEditReachesItsOwnFolderOnly) {
    // A 4×4 red PNG in the home folder, used by the screenshot edit.
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    const auto image = TestHome::path() + QStringLiteral("/zrzut.png");
    ASSERT_TRUE(picture.save(image));
    const struct {
        const char* name;
        std::function<void(AppState&, const SessionItem&)> act;
    } edits[] = {
        {"title", [](auto& state, const auto& target) { state.setTitle("Nowy", target); }},
        {"note", [](auto& state, const auto& target) { state.setUserNote("Opis", target); }},
        {"AI mode", [](auto& state, const auto& target) { state.setAIMode(AIMode::off, target); }},
        {"move", [](auto& state, const auto& target) { state.move(target, "inny", {}); }},
        {"to-do", [](auto& state, const auto& target) { state.toggleDone("c1", target); }},
        {"screenshot",
            [&](auto& state, const auto& target) {
                // Blocks on the coroutine until the screenshot is added, then expects it to report
                // success.
                EXPECT_TRUE(QCoro::waitFor(state.addScreens({image}, target)));
            }},
    };
    // The copy goes first, so the original's edits run after the copy has already changed, and the
    // reverse order is covered by the original's own snapshot.
    for (const auto& chosen : {kCopy, kOriginal}) {
        for (const auto& edit : edits) {
            SCOPED_TRACE(chosen.toStdString() + ": " + edit.name);
            // Each snapshot is taken just before its edit, so earlier edits do not count.
            const auto beside = libraryBeside(chosen);
            const auto before = contentsOf(folderOf(chosen));
            edit.act(*state, item(chosen));
            // Every edit must write something into the chosen folder.
            EXPECT_NE(contentsOf(folderOf(chosen)), before);
            EXPECT_EQ(libraryBeside(chosen), beside);
            state->reloadSessions();
            EXPECT_EQ(listed(), kApart);
            // Moving to "inny" changes the project but not the folder.
            EXPECT_EQ(item(chosen).dir, folderOf(chosen));
        }
    }
    EXPECT_EQ(item(kCopy).meta.id, kOriginal) << "no edit rewrites the copy's id";
    state = std::make_unique<AppState>();
    EXPECT_EQ(listed(), kApart) << "restarted";
}

// Pages, links, favourites and to-do rows name an item by its id: each leads to its own folder.
TEST_F(CopiedItemFolder, PagesLinksFavouritesAndToDosLeadToTheirOwnFolder) {
    for (const auto& chosen : {kCopy, kOriginal}) {
        SCOPED_TRACE(chosen.toStdString());
        // An item page names its item by the id the listing gave it, so the copy's page uses its
        // folder name.
        const auto page = Nav::item(chosen);
        const auto scope = state->scopeItems(page);
        ASSERT_EQ(scope.size(), 1);
        EXPECT_EQ(scope.first().dir, folderOf(chosen));

        state->setNav(Nav::home());
        // Round trip through the page's copied link.
        state->open(QUrl(*AppState::link(page)));
        EXPECT_EQ(state->nav, page) << AppState::link(page)->toStdString();

        // Two to-dos per item, from c1 and c2 in the result each folder holds.
        const auto todos = state->todos(page);
        ASSERT_EQ(todos.size(), 2);
        for (const auto& todo : todos)
            EXPECT_EQ(todo.item.dir, folderOf(chosen));
        state->toggleFavorite(page);
    }
    // Listed in the order they were toggled: the copy first.
    const auto favourites = state->favoriteNavs();
    ASSERT_EQ(favourites.size(), 2);
    EXPECT_EQ(favourites[0].nav, Nav::item(kCopy));
    EXPECT_EQ(favourites[0].title, "Kampania · " + kCopy);
    EXPECT_EQ(favourites[1].nav, Nav::item(kOriginal));
    EXPECT_EQ(favourites[1].title, "Kampania");

    // Ticking a to-do row of the copy ticks it in the copy.
    const auto row = state->todos(Nav::item(kCopy)).first();
    // Ticking c1 of the copy leaves it one open to-do while the original keeps two. Only the copy
    // gains a state.json.
    state->toggleDone(row.cr.id, row.item);
    EXPECT_EQ(state->todos(Nav::item(kCopy)).size(), 1);
    EXPECT_EQ(state->todos(Nav::item(kOriginal)).size(), 2);
    EXPECT_TRUE(QFileInfo::exists(folderOf(kCopy) + QStringLiteral("/state.json")));
    EXPECT_FALSE(QFileInfo::exists(folderOf(kOriginal) + QStringLiteral("/state.json")));
}

TEST_F(CopiedItemFolder, ShareDownloadAndNoteExportReadTheirOwnFolder) {
    // Waits up to 10 s for the audio to be prepared and returns its path, or an empty string when
    // the future gave no result.
    const auto share = [&](const QString& id) {
        auto future = state->exportableAudio(item(id));
        EXPECT_TRUE(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
        return future.resultCount() ? future.result().value_or(QString()) : QString();
    };
    const auto shared = share(kCopy);
    EXPECT_EQ(FileIO::readBytes(shared), "copy's recording");
    EXPECT_EQ(FileIO::readBytes(share(kOriginal)), "original recording");
    // Read again after the original was shared, to show that sharing the original did not
    // overwrite the copy's file.
    EXPECT_EQ(FileIO::readBytes(shared), "copy's recording") << "each has a copy of its own";

    const auto saved = TestHome::path() + QStringLiteral("/Muzyka/kampania.m4a");
    QDir().mkpath(QFileInfo(saved).path());
    auto download = state->saveAudio(item(kCopy), saved);
    ASSERT_TRUE(QTest::qWaitFor([&] { return download.isFinished(); }, 10000));
    EXPECT_EQ(FileIO::readBytes(saved), "copy's recording");

    // Exported notes land here as '<folder name>.md'.
    const auto notes = Paths::root() + QStringLiteral("/notes/kampania/");
    const auto beside = libraryBeside(kCopy);
    state->exportNote(item(kCopy).folder(), QStringLiteral("kampania"));
    EXPECT_EQ(FileIO::readBytes(notes + kCopy + QStringLiteral(".md")), "copy's note");
    // The export may add only the notes folder, its 'kampania' subfolder and the copy's file to
    // the snapshot.
    auto expected = beside;
    expected.insert(QStringLiteral("notes/"), {});
    expected.insert(QStringLiteral("notes/kampania/"), {});
    expected.insert(
        QStringLiteral("notes/kampania/") + kCopy + QStringLiteral(".md"), "copy's note");
    EXPECT_EQ(libraryBeside(kCopy), expected) << "the original's files are left as they were";
    // The original's export writes its own file and leaves the copy's one as it was.
    state->exportNote(item(kOriginal).folder(), QStringLiteral("kampania"));
    EXPECT_EQ(FileIO::readBytes(notes + kOriginal + QStringLiteral(".md")), "original note");
    EXPECT_EQ(FileIO::readBytes(notes + kCopy + QStringLiteral(".md")), "copy's note");
}

// "Przenieś do kosza", "Przywróć" and "Usuń na zawsze" on one of the two: the other folder, the
// look-alikes and the links stay byte for byte.
void trashRestoreAndDelete(AppState& state, const QString& chosen, const QString& other) {
    // Snapshot of everything outside `chosen`, checked after trashing, restoring and deleting.
    const auto beside = libraryBeside(chosen);
    ASSERT_TRUE(state.item(chosen) && state.item(other));
    state.trashItem(*state.item(chosen));
    EXPECT_FALSE(state.item(chosen));
    EXPECT_EQ(state.item(other)->dir, folderOf(other));
    EXPECT_EQ(libraryBeside(chosen), beside);
    auto entries = state.trashEntries();
    ASSERT_EQ(entries.size(), 1);
    // The entry names only the chosen id, even though both records carry kOriginal.
    EXPECT_EQ(entries.first().itemIds, QStringList{chosen});
    EXPECT_EQ(state.trashedItemsOf(entries.first()).value(0).dir, folderOf(chosen));

    state.restore(entries.first());
    EXPECT_TRUE(state.trashEntries().isEmpty());
    ASSERT_TRUE(state.item(chosen));
    EXPECT_EQ(state.item(chosen)->dir, folderOf(chosen));
    // Restoring clears the trashed flag in the record.
    EXPECT_FALSE(state.item(chosen)->meta.trashed.has_value());
    EXPECT_EQ(libraryBeside(chosen), beside);

    state.trashItem(*state.item(chosen));
    // Deleting forever moves the folder into the system trash rather than removing it.
    state.deleteForever(state.trashEntries().value(0));
    EXPECT_TRUE(inSystemTrash(chosen));
    EXPECT_FALSE(QFileInfo::exists(folderOf(chosen)));
    EXPECT_TRUE(state.trashEntries().isEmpty());
    EXPECT_EQ(libraryBeside(chosen), beside);
    // The one folder left holding the record's id is listed under it.
    ASSERT_EQ(state.sessions.size(), 1);
    EXPECT_EQ(state.sessions.first().dir, folderOf(other));
    EXPECT_EQ(state.sessions.first().id, kOriginal);
}

TEST_F(CopiedItemFolder, TheCopysTrashTakesTheCopyAlone) {
    trashRestoreAndDelete(*state, kCopy, kOriginal);
}

TEST_F(CopiedItemFolder, TheOriginalsTrashTakesTheOriginalAlone) {
    trashRestoreAndDelete(*state, kOriginal, kCopy);
}

// Both in the trash: each entry restores and deletes its own folder.
TEST_F(CopiedItemFolder, EachOfTwoEntriesActsOnItsOwnFolder) {
    // Trashed in this order, so the entries list the original first and the copy second.
    state->trashItem(item(kOriginal));
    state->trashItem(item(kCopy));
    const auto entries = state->trashEntries();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].name, "Kampania");
    EXPECT_EQ(entries[1].name, "Kampania · " + kCopy);

    // Restores only the copy; the original stays trashed.
    state->restore(entries[1]);
    EXPECT_EQ(item(kCopy).dir, folderOf(kCopy));
    EXPECT_FALSE(state->item(kOriginal));
    state->deleteForever(entries[0]);
    EXPECT_TRUE(inSystemTrash(kOriginal));
    EXPECT_TRUE(QFileInfo::exists(folderOf(kCopy) + QStringLiteral("/session.json")));

    // The copy is the one folder holding the id now.
    state->trashItem(item(kOriginal));
    const auto left = libraryBeside(kCopy);
    // Emptying the trash moves the copy's folder away, and only it.
    state->emptyTrash();
    EXPECT_FALSE(QFileInfo::exists(folderOf(kCopy)));
    EXPECT_TRUE(state->trashEntries().isEmpty());
    EXPECT_EQ(libraryBeside(kCopy), left) << "the look-alikes and the links stay";
}

} // namespace
