/*
 * Checks how the application state turns files into items, mostly through the fixture's `import`.
 * Each case writes material under the test home, imports it and then checks the items it made:
 * their kind, title, copied files, screens and e-mail headers. It also checks the groups made for
 * folders, the page navigated to and the one error message. The last case leaves folders as an
 * interrupted import would and checks which ones `tidyLeftovers` finishes, removes or keeps. The
 * helpers flatten items to sorted kinds or screen lists, and folders to path-to-bytes maps, so
 * that results compare with a single EXPECT_EQ.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <QCoro/QCoroTask>

#include "import_library.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/test_home.h"

namespace {

using Import = ImportLibrary;

// Returns the kinds of the items, sorted, so a check does not depend on the order in which items
// are listed: kinds image, email, file come back as email, file, image.
QStringList kinds(const QList<SessionMeta>& items) {
    QStringList result;
    for (const auto& meta : items)
        result.append(meta.kind);
    result.sort();
    return result;
}

// Keeps the order of `meta.screens`, so a check of numbered names like screens/001.png,
// screens/002.png also checks their order.
QStringList screenFiles(const SessionMeta& meta) {
    QStringList files;
    for (const auto& screen : meta.screens)
        files.append(screen.file);
    return files;
}

// Every entry below the folders with its bytes (empty for a folder), so any change shows.
QMap<QString, QByteArray> contentsOf(const QStringList& folders) {
    // Keyed by path in a QMap, so two snapshots compare equal only when the same entries exist
    // with the same bytes.
    QMap<QString, QByteArray> contents;
    for (const auto& folder : folders) {
        QDirIterator walk(folder,
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const auto path = walk.next();
            // A folder, or anything that cannot be read, is stored with empty bytes, so only files
            // carry content into the comparison.
            contents.insert(path, FileIO::readBytes(path).value_or(QByteArray()));
        }
    }
    return contents;
}

// The From and Subject headers are MIME encoded words and the Date is at +0200. The checks below
// expect the decoded name and subject, and expect that 11:30 +0200 becomes a start of 09:30 UTC.
const QByteArray kMail = "From: =?UTF-8?Q?Ala_Kowalska?= <ala@example.com>\r\n"
                         "To: Bob <bob@example.com>\r\n"
                         "Subject: =?UTF-8?Q?Oferta_na_=C5=82=C3=B3d=C5=BA?=\r\n"
                         "Date: Wed, 01 May 2024 11:30:00 +0200\r\n"
                         "\r\n"
                         "Dzień dobry.\r\n";

// An import into the project id "nope" and an import with no paths both return false. Neither one
// makes an item folder or leaves the home page.
TEST_F(Import, NothingWithoutAProjectOrFiles) {
    EXPECT_FALSE(import({material(QStringLiteral("a.pdf"))}, QStringLiteral("nope"), {}));
    EXPECT_FALSE(import({}));
    EXPECT_TRUE(itemFolders().isEmpty());
    EXPECT_EQ(state->nav, Nav::home());
}

// The extensions are in capitals, so telling the classes apart cannot depend on their case.
TEST_F(Import, EachClassBecomesItsKindOfItem) {
    const auto pdf = material(QStringLiteral("Report.PDF"), "%PDF-1.4");
    const auto mail = material(QStringLiteral("Mail.EML"), kMail);
    const auto png = picture(QStringLiteral("Szkic.png"));
    ASSERT_TRUE(import({pdf, mail, png}));

    const auto items = madeItems();
    ASSERT_EQ(kinds(items), (QStringList{"email", "file", "image"}));
    for (const auto& meta : items) {
        const auto dir = Paths::sessions() + u'/' + meta.id;
        EXPECT_EQ(meta.projectId, "alfa");
        EXPECT_EQ(meta.projectName, "Alfa");
        EXPECT_EQ(meta.groupId, "g-1");
        EXPECT_EQ(meta.audioFile, "");
        if (meta.kind == "file") {
            EXPECT_EQ(meta.title, "Report.PDF");
            EXPECT_EQ(meta.files, QStringList{"files/Report.PDF"});
            EXPECT_EQ(FileIO::readBytes(dir + "/files/Report.PDF"), "%PDF-1.4");
        } else if (meta.kind == "email") {
            EXPECT_EQ(FileIO::readBytes(dir + "/email.eml"), kMail);
            ASSERT_TRUE(meta.email);
            EXPECT_EQ(meta.email->from, "Ala Kowalska <ala@example.com>");
            EXPECT_EQ(meta.email->to, "Bob <bob@example.com>");
            EXPECT_EQ(meta.title, "Oferta na łódź");
            EXPECT_EQ(meta.email->date, "2024-05-01T11:30:00+02:00");
            // startedAt comes from the mail's Date header: 11:30 at +0200 is 09:30 UTC.
            EXPECT_EQ(meta.startedAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
        } else {
            EXPECT_EQ(meta.title, "Szkic");
            EXPECT_EQ(screenFiles(meta), QStringList{"screens/001.png"});
            EXPECT_EQ(meta.screens[0].window, "Szkic.png");
            EXPECT_EQ(meta.screens[0].source, "added");
            EXPECT_EQ(FileIO::readBytes(dir + "/screens/001.png"), FileIO::readBytes(png))
                << "a PNG is copied byte for byte";
        }
    }
    // The last item made (other files come last) is shown with its note field focused.
    const auto last = state->phone.lastImportedId;
    ASSERT_TRUE(last);
    EXPECT_EQ(state->nav, Nav::item(*last));
    EXPECT_EQ(state->editing.focusNoteFor, last);
    EXPECT_TRUE(state->item(*last)) << "processing reloaded the list";
    EXPECT_TRUE(errors->isEmpty());
}

// With exactly one recording among the files, the images join it as its screens instead of
// becoming items of their own.
TEST_F(Import, ImagesOfACallBecomeTheScreensOfItsOneRecording) {
    const QStringList images{picture(QStringLiteral("1.jpg")), picture(QStringLiteral("2.png")),
        picture(QStringLiteral("3.bmp"))};
    const auto call = material(QStringLiteral("Rozmowa.M4A"), "audio");
    // The inbox is given as the project, with no group, which leaves the item with an empty
    // project name.
    ASSERT_TRUE(import(QStringList{call} + images, QStringLiteral("_inbox"), {}));
    auto items = madeItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, "import");
    EXPECT_EQ(items[0].projectName, "") << "the inbox has no name";
    // The recording is stored under the fixed name audio.m4a, with the extension in lower case,
    // whatever the name of the source file was.
    EXPECT_EQ(items[0].audioFile, "audio.m4a");
    EXPECT_EQ(screenFiles(items[0]),
        (QStringList{"screens/001.png", "screens/002.png", "screens/003.png"}));
    const auto dir = Paths::sessions() + u'/' + items[0].id;
    EXPECT_TRUE(QFile::exists(dir + "/audio.m4a"));
    QImage converted(dir + "/screens/001.png", "PNG");
    EXPECT_EQ(converted.size(), QSize(6, 4)) << "a JPEG is converted to PNG";

    // With a second recording, every file is an item of its own.
    settle();
    // All item folders are removed, so that madeItems sees only what the second import makes.
    QDir(Paths::sessions()).removeRecursively();
    ASSERT_TRUE(import(QStringList{call, material(QStringLiteral("b.mp3"))} + images));
    items = madeItems();
    // Two recordings give five items: one import item for each recording and one image item for
    // each picture, and neither recording gets any screens.
    EXPECT_EQ(kinds(items), (QStringList{"image", "image", "image", "import", "import"}));
    for (const auto& meta : items) {
        if (meta.kind == "import") {
            EXPECT_TRUE(meta.screens.isEmpty());
        }
    }
}

// The chosen folder and its subfolder become groups below the current group g-1, and the file
// inside goes into the deepest group.
TEST_F(Import, FoldersBecomeNestedGroupsWithoutLeavingTheFolder) {
    material(QStringLiteral("Umowy/2024/aneks.pdf"));
    material(QStringLiteral("Umowy/.ukryty.txt"));
    material(QStringLiteral("outside/secret.txt"));
    // Links inside the chosen folder lead outside it: neither is followed.
    ASSERT_TRUE(QFile::link(TestHome::path() + "/in/outside", TestHome::path() + "/in/Umowy/link"));
    ASSERT_TRUE(QFile::link(
        TestHome::path() + "/in/outside/secret.txt", TestHome::path() + "/in/Umowy/secret.txt"));

    ASSERT_TRUE(import({TestHome::path() + "/in/Umowy"}));
    const auto groups = state->project("alfa")->groups.value();
    // The three groups are g-1, Umowy and 2024, in that order.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[1].name, "Umowy");
    EXPECT_EQ(groups[1].parentId, "g-1");
    EXPECT_EQ(groups[2].name, "2024");
    EXPECT_EQ(groups[2].parentId, groups[1].id);

    const auto items = madeItems();
    ASSERT_EQ(items.size(), 1) << "hidden files and links are left out";
    EXPECT_EQ(items[0].title, "aneks.pdf");
    EXPECT_EQ(items[0].groupId, groups[2].id);
    EXPECT_EQ(state->nav, Nav::item(items[0].id));
}

// An empty folder yields true in both imports. Only in a project does it make a group and navigate
// to it; in the inbox, the state stays on the home page.
TEST_F(Import, AnEmptyFolderLeadsToItsGroupOnlyInAProject) {
    QDir().mkpath(TestHome::path() + "/in/Pusty");
    EXPECT_TRUE(import({TestHome::path() + "/in/Pusty"}, QStringLiteral("_inbox"), {}));
    EXPECT_EQ(state->nav, Nav::home());

    EXPECT_TRUE(import({TestHome::path() + "/in/Pusty"}));
    const auto made = state->project("alfa")->groups->last();
    EXPECT_EQ(made.name, "Pusty");
    EXPECT_EQ(state->nav, Nav::group(made.id));
    EXPECT_TRUE(itemFolders().isEmpty());
}

// While a recording runs, the import still records its last item, but the navigation stays on the
// home page.
TEST_F(Import, WhileRecordingTheRecordingsPageStays) {
    state->setRecording(true);
    ASSERT_TRUE(import({material(QStringLiteral("notatki.txt"))}));
    EXPECT_EQ(state->nav, Nav::home());
    EXPECT_TRUE(state->phone.lastImportedId);
}

// The four cases marked false cannot be taken: an empty PNG, a HEIC that is not one, a JPEG with a
// broken body, and a path that does not exist. The other two are taken despite their odd content.
TEST_F(Import, BadFilesAreNamedAndLeaveNothingBehind) {
    QDir().mkpath(TestHome::path() + "/in");
    const struct {
        QString path;
        bool taken;
    } cases[] = {
        {material(QStringLiteral("pusty.png"), ""), false},
        {material(QStringLiteral("zdjęcie.HEIC"), "not really a heic picture"), false},
        {material(QStringLiteral("uszkodzony.jpg"), "\xff\xd8garbage"), false},
        {TestHome::path() + "/in/nie-ma.pdf", false},
        {material(QStringLiteral("-rf \"cudzysłów\"\nnowa linia.txt"), "tekst"), true},
        {material(QStringLiteral("zepsuty.eml"), QByteArrayLiteral("\x00\x01 not a mail")), true},
    };
    QStringList paths;
    for (const auto& c : cases)
        paths.append(c.path);
    // The import as a whole succeeds even though some of its files fail.
    ASSERT_TRUE(import(paths));

    const auto items = madeItems();
    // Every item folder has its record, so a failed file leaves no folder behind.
    EXPECT_EQ(itemFolders().size(), items.size()) << "no folder without its record";
    ASSERT_EQ(kinds(items), (QStringList{"email", "file"}));
    for (const auto& meta : items) {
        if (meta.kind == "file") {
            // The name is kept as given, with its leading dash, its quotes and its newline, both
            // as the title and in the copied file.
            EXPECT_EQ(meta.title, "-rf \"cudzysłów\"\nnowa linia.txt");
            EXPECT_EQ(
                FileIO::readBytes(Paths::sessions() + u'/' + meta.id + u'/' + meta.files->at(0)),
                "tekst");
        } else {
            EXPECT_FALSE(meta.title) << "a broken mail keeps its file and gets no subject";
        }
    }
    // All the failures are reported in one error, and its message names exactly the files that
    // were not taken.
    ASSERT_EQ(errors->size(), 1);
    const auto message = errors->at(0).at(0).toString();
    for (const auto& c : cases) {
        EXPECT_EQ(message.contains(QFileInfo(c.path).fileName()), !c.taken) << c.path.toStdString();
    }
}

TEST_F(Import, OutlookMessagesAreReadToo) {
    // Written by tests/fixtures/email/make_msg.py: MAPI properties only, a To and a CC.
    ASSERT_TRUE(import({TestHome::fixture(QStringLiteral("email/offer.msg"))}));
    const auto items = madeItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].kind, "email");
    EXPECT_EQ(items[0].title, "Oferta na dach");
    ASSERT_TRUE(items[0].email);
    EXPECT_EQ(items[0].email->from, "Ala Kowalska <ala@example.com>");
    EXPECT_EQ(items[0].email->to, "Bob <bob@example.com>");
    // The message's send time gives startedAt, just as the Date header does for a .eml file.
    EXPECT_EQ(items[0].startedAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
}

// The resources path points where nothing exists, so no header script runs. The mail is still
// imported, but it has no e-mail data and no title.
TEST_F(Import, ScriptMissingLeavesTheMailWithoutHeaders) {
    state->resources().setPath(TestHome::path() + "/nowhere");
    // The content is kMail preceded by a line holding a number.
    const auto mail = material(QStringLiteral("a.emlx"), "123\n" + kMail);
    ASSERT_TRUE(import({mail}));
    const auto items = madeItems();
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(items[0].email);
    EXPECT_FALSE(items[0].title);
}

TEST_F(Import, StartFinishesImportsCutOffBeforeTheirRecordAndLeavesOtherFoldersAlone) {
    // What a kill can leave between the copy and session.json, an hour old.
    const auto leave = [](const QString& id, const QStringList& files, bool fresh = false) {
        const auto dir = Paths::sessions() + u'/' + id;
        QDir().mkpath(dir + QStringLiteral("/screens"));
        for (const auto& file : files)
            TestHome::writeFile(QStringLiteral("Vessamoor/sessions/") + id + u'/' + file,
                file == u"email.json"             ? QByteArray(R"({"subject": "Faktura"})")
                    : file == u"email.eml"        ? kMail
                    : file.startsWith(u".email.") ? QByteArray("{")
                                                  : QByteArray("x"));
        if (fresh)
            return dir;
        QDirIterator walk(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (walk.hasNext())
            TestHome::makeOld(walk.next());
        TestHome::makeOld(dir);
        return dir;
    };
    leave(QStringLiteral("2024-05-01_093000_alfa"), {"audio.m4a", "screens/001.png"});
    leave(QStringLiteral("2024-05-01_093000_alfa-2"), {"files/Raport.pdf"});
    leave(QStringLiteral("2024-05-01_093001_nieznany"), {"email.eml", "email.json"});
    leave(QStringLiteral("2024-05-01_093002_"), {"screens/001.png", "screens/002.png"});
    // Cut off during a copy: nothing but the copy's temporary.
    const QStringList empty{leave(QStringLiteral("2024-05-01_093003_alfa"), {"qt_temp.Ab12Cd"}),
        leave(QStringLiteral("2024-05-01_093003_alfa-2"), {".audio.m4a.Ab12Cd"}),
        leave(QStringLiteral("2024-05-01_093003_alfa-3"), {".files.Ab12Cd"})};
    // Left fresh and empty, so it looks like an import that is still in progress.
    const auto inProgress = leave(QStringLiteral("2024-05-01_093004_alfa"), {}, true);
    const auto recording = leave(QStringLiteral("2024-05-01_093005_alfa"), {"mic.m4a"});
    const auto mixed
        = leave(QStringLiteral("2024-05-01_093006_alfa"), {"audio.m4a", "notatki.txt"});
    // Cut off while the e-mail script wrote its headers (as it names its temporary now, and as
    // it did before).
    const QStringList cutMails{
        leave(QStringLiteral("2024-05-01_093007_alfa"), {"email.eml", ".email.json.Ab12Cd"}),
        leave(QStringLiteral("2024-05-01_093008_alfa"), {"email.eml", ".email.json.ab_12cd3"})};

    // Folders of other names may hold the same, but they are the user's: left as they are.
    const QStringList lookAlikes{leave(QStringLiteral("user folder"), {"text.txt"}),
        leave(QStringLiteral(".hidden-item"), {"email.eml"}),
        leave(QStringLiteral("2024-05-01 093009 alfa"), {"audio.m4a", "screens/001.png"})};
    const auto lookAlikesBefore = contentsOf(lookAlikes);

    // tidyLeftovers runs asynchronously; waitForFinished blocks until it returns the folders it
    // completed.
    auto finished = state->tidyLeftovers();
    finished.waitForFinished();
    const auto folders = finished.result();
    // Six folders are completed: the four whole copies and the two mails whose header script was
    // cut off.
    EXPECT_EQ(folders.size(), 6);
    for (const auto& dir : empty)
        EXPECT_FALSE(QFileInfo::exists(dir)) << "nothing but empty folders: removed";
    // An in-progress folder, a folder holding only mic.m4a, and one that mixes a recording with a
    // note are all kept without a record.
    for (const auto& kept : {inProgress, recording, mixed}) {
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
        EXPECT_FALSE(QFileInfo::exists(kept + QStringLiteral("/session.json")));
    }
    EXPECT_TRUE(QFileInfo::exists(mixed + QStringLiteral("/notatki.txt")));

    QHash<QString, SessionMeta> made;
    for (const auto& meta : madeItems())
        made.insert(meta.id, meta);
    ASSERT_EQ(made.size(), 6);
    const auto call = made.value(QStringLiteral("2024-05-01_093000_alfa"));
    EXPECT_EQ(call.kind, u"import");
    EXPECT_EQ(call.projectId, u"alfa");
    EXPECT_EQ(call.projectName, u"Alfa");
    EXPECT_EQ(call.audioFile, u"audio.m4a");
    EXPECT_EQ(screenFiles(call), QStringList{"screens/001.png"});
    // The start comes from the date and time in the folder name and is read as local time, with no
    // UTC given.
    EXPECT_EQ(call.startedAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30)));
    const auto file = made.value(QStringLiteral("2024-05-01_093000_alfa-2"));
    EXPECT_EQ(file.kind, u"file");
    EXPECT_EQ(file.projectId, u"alfa");
    EXPECT_EQ(file.title, u"Raport.pdf");
    EXPECT_EQ(file.files, QStringList{"files/Raport.pdf"});
    const auto mail = made.value(QStringLiteral("2024-05-01_093001_nieznany"));
    EXPECT_EQ(mail.kind, u"email");
    // The project part of the id names no project, so the item goes to the inbox.
    EXPECT_EQ(mail.projectId, u"_inbox") << "no project of that id: the inbox";
    // The title is read from the subject in the email.json that had already been written.
    EXPECT_EQ(mail.title, u"Faktura");
    const auto images = made.value(QStringLiteral("2024-05-01_093002_"));
    EXPECT_EQ(images.kind, u"image");
    EXPECT_EQ(screenFiles(images), (QStringList{"screens/001.png", "screens/002.png"}));

    // A mail gets the headers its import did not read, as its import would have given them.
    for (const auto& dir : cutMails) {
        SCOPED_TRACE(dir.toStdString());
        // The headers are written later, outside waitForFinished, so the check polls for up to 15
        // seconds until the record has a title.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const auto meta = SessionMeta::load(dir);
                return meta && meta->title;
            },
            15000));
        const auto meta = SessionMeta::load(dir);
        EXPECT_EQ(meta->kind, u"email");
        EXPECT_EQ(meta->projectId, u"alfa");
        EXPECT_EQ(meta->title, u"Oferta na łódź");
        ASSERT_TRUE(meta->email);
        EXPECT_EQ(meta->email->to, u"Bob <bob@example.com>");
        EXPECT_EQ(meta->startedAt, QDateTime(QDate(2024, 5, 1), QTime(9, 30), Qt::UTC));
        // No hidden file is left, so the truncated temporary from the cut-off script has been
        // removed.
        EXPECT_EQ(
            QDir(dir).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList())
            << "the script's unfinished output is gone";
    }

    // They go to processing and show in the lists like any import.
    settle();
    // After settle(), the six completed folders show up in the state's list of sessions.
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->sessions.size() == 6; }, 15000));
    // The three look-alike folders are byte for byte as they were before tidyLeftovers ran.
    EXPECT_EQ(contentsOf(lookAlikes), lookAlikesBefore);
}

} // namespace
