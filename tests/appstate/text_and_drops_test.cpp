/*
 * Covers how typed text, clipboard pastes and drag-and-drop become library items through the app
 * state. Every fixture builds on ImportLibrary, whose state, madeItems() and errors the checks
 * read. Paste records sounds instead of playing them and shows project alfa first. Drops seeds a
 * finished item i-1 in alfa/g-1 and judges each drop by drop.log, because handleDrop only
 * schedules the work. Sub-cases wipe the sessions folder first, so madeItems() holds only the
 * newest import.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include "appstate/item_drag.h"
#include "capture/sounds.h"
#include "import_library.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

namespace {

using TextImport = ImportLibrary;

// The 5×3 size is checked after the paste to show the saved screen keeps the image's dimensions.
QImage smallImage() {
    QImage image(5, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    return image;
}

// The title is cut to 60 characters: 80 'ż' become 60. Text of newlines only gives no title, and a
// line of spaces counts as not empty and is kept.
TEST_F(TextImport, TitleIsTheFirstLineThatIsNotEmpty) {
    const auto longLine = QString(80, u'ż');
    const struct {
        QString text;
        std::optional<QString> title;
    } cases[] = {
        {"\n\n" + longLine + "\nreszta", QString(60, u'ż')},
        {"\n\n\n", std::nullopt},
        {"   ", "   "},
        {"Krótko\ndalej", "Krótko"},
    };
    for (const auto& c : cases) {
        // Clearing before each case keeps madeItems() at exactly the one item just imported.
        QDir(Paths::sessions()).removeRecursively();
        state->importText(c.text, "alfa", QStringLiteral("g-1"));
        const auto items = madeItems();
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items[0].kind, "text");
        EXPECT_EQ(items[0].title, c.title) << c.text.toStdString();
        EXPECT_EQ(items[0].groupId, "g-1");
        EXPECT_EQ(FileIO::readBytes(Paths::sessions() + u'/' + items[0].id + "/text.txt"),
            c.text.toUtf8());
        // A text import opens the new item and focuses its note.
        EXPECT_EQ(state->nav, Nav::item(items[0].id));
        EXPECT_EQ(state->editing.focusNoteFor, items[0].id);
    }
}

class Paste : public ImportLibrary {
protected:
    void SetUp() override {
        ImportLibrary::SetUp();
        // The player appends to played, so tests can compare the sounds. TearDown sets an empty
        // player so nothing calls into this fixture after it is gone.
        Sounds::setPlayer([this](Sound sound) { played.append(sound); });
        // A project page must be shown; on the trash page paste does nothing.
        state->setNav(Nav::project("alfa"));
    }
    void TearDown() override {
        Sounds::setPlayer({});
        ImportLibrary::TearDown();
    }
    // Pastes and waits until the import has made its items.
    void paste(const QMimeData& contents, qsizetype expected) {
        state->paste(contents);
        // qWaitFor returns at once if the count already matches, and otherwise waits up to 10 s
        // for file and image imports.
        EXPECT_TRUE(QTest::qWaitFor([&] { return madeItems().size() == expected; }, 10000));
    }
    QList<Sound> played;
};

// Data holding file lists, an image and text must yield only file items, two here. Without files
// the image wins over its text, and text alone becomes a text item.
TEST_F(Paste, FilesComeBeforeAnImageAndAnImageBeforeText) {
    const auto pdf = material("Oferta.pdf");
    const auto txt = material("notatka.txt");
    QMimeData copied;
    copied.setUrls({QUrl::fromLocalFile(pdf)});
    copied.setData("x-special/gnome-copied-files",
        "copy\n" + QUrl::fromLocalFile(txt).toEncoded() + "\n"
            + QUrl::fromLocalFile(pdf).toEncoded());
    copied.setImageData(smallImage());
    copied.setText("ikony i tekst");
    paste(copied, 2);
    for (const auto& meta : madeItems())
        EXPECT_EQ(meta.kind, "file");

    QDir(Paths::sessions()).removeRecursively();
    QMimeData screenshot;
    screenshot.setImageData(smallImage());
    screenshot.setText("podpis");
    paste(screenshot, 1);
    const auto image = madeItems().at(0);
    EXPECT_EQ(image.kind, "image");
    // A pasted image gets a fixed title and is stored as its first screen, screens/001.png.
    EXPECT_EQ(image.title, "Wklejony obraz");
    EXPECT_EQ(QImage(Paths::sessions() + u'/' + image.id + "/screens/001.png").size(), QSize(5, 3));

    QDir(Paths::sessions()).removeRecursively();
    QMimeData text;
    text.setText("Tylko tekst");
    paste(text, 1);
    EXPECT_EQ(madeItems().at(0).kind, "text");
    // No successful paste plays a sound.
    EXPECT_TRUE(played.isEmpty());
}

// Data with nothing usable plays one alert. On the trash page the paste is ignored silently: no
// second sound and no folder.
TEST_F(Paste, NothingUsableBeepsAndTheTrashTakesNothing) {
    QMimeData empty;
    state->paste(empty);
    EXPECT_EQ(played, QList<Sound>{Sound::alert});

    state->setNav(Nav::trash());
    QMimeData text;
    text.setText("x");
    state->paste(text);
    EXPECT_EQ(played.size(), 1);
    EXPECT_TRUE(itemFolders().isEmpty());
}

TEST_F(Paste, TheSystemClipboardIsRead) {
    // QClipboard::setMimeData takes ownership, so the raw new is not leaked.
    auto* contents = new QMimeData;
    contents->setText("Ze schowka");
    QGuiApplication::clipboard()->setMimeData(contents);
    state->pasteFromClipboard();
    // Checked without waiting, so a clipboard text paste makes its item before pasteFromClipboard
    // returns.
    ASSERT_EQ(madeItems().size(), 1);
    EXPECT_EQ(madeItems().at(0).title, "Ze schowka");
}

class Drops : public ImportLibrary {
protected:
    void SetUp() override {
        ImportLibrary::SetUp();
        LibraryFixture::writeItem("i-1", "alfa", QStringLiteral("g-1"));
        LibraryFixture::writeStatus("i-1", "done");
        // Reloading makes i-1 known to the state, which item-row drops and state->item("i-1")
        // need.
        state->reloadSessions();
    }
    // Drops onto the place (or the item) and waits until the drop has been handled.
    void drop(const QMimeData& data, const QString& projectId = "alfa",
        const std::optional<QString>& groupId = std::nullopt, bool fromThisProcess = false,
        const std::optional<SessionItem>& onto = std::nullopt) {
        // Counting lines before the call lets the check see that handleDrop writes nothing itself
        // and that exactly one line follows later.
        const auto lines = logLines().size();
        EXPECT_TRUE(state->handleDrop(data, fromThisProcess, projectId, groupId, onto));
        EXPECT_EQ(logLines().size(), lines) << "nothing happens inside the drop event";
        EXPECT_TRUE(QTest::qWaitFor([&] { return logLines().size() == lines + 1; }, 5000));
    }
    // Imports go on after the log line: waits for their outcome.
    static bool eventually(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 10000);
    }
    static QStringList logLines() {
        const auto log = FileIO::readBytes(Paths::root() + "/drop.log");
        // A missing log reads as no lines. SkipEmptyParts drops the empty piece after the trailing
        // newline.
        return log ? QString::fromUtf8(*log).split(u'\n', Qt::SkipEmptyParts) : QStringList();
    }
    QList<SessionMeta> newItems() const {
        auto items = madeItems();
        // Leaves out the seeded item so only items made by drops count.
        items.removeIf([](const SessionMeta& meta) { return meta.id == "i-1"; });
        return items;
    }
};

TEST_F(Drops, ItemRowsOfThisProcessMoveTheirItem) {
    const std::unique_ptr<QMimeData> row(ItemDrag::encode({"i-1"}));
    // An item row is carried as plain text with the twf-item: prefix before the id.
    EXPECT_EQ(row->text(), "twf-item:i-1");

    // Dropping onto i-1's own group, or onto the inbox, leaves its group unchanged.
    drop(*row, "alfa", QStringLiteral("g-1"), true);
    drop(*row, "_inbox", std::nullopt, true);
    EXPECT_EQ(SessionMeta::load(Paths::sessions() + "/i-1")->groupId, "g-1")
        << "its own group and the inbox move nothing";

    // Dropping onto the project root clears the group, and the log reports moves=1 and texts=0.
    drop(*row, "alfa", std::nullopt, true);
    EXPECT_EQ(SessionMeta::load(Paths::sessions() + "/i-1")->groupId, std::nullopt);
    EXPECT_TRUE(logLines().last().endsWith(" texts=0 moves=1"));
    EXPECT_TRUE(newItems().isEmpty());

    // From another program, or naming no loaded item, the text is just text.
    const std::unique_ptr<QMimeData> unknown(ItemDrag::encode({"i-gone"}));
    // A row from another process, a row naming an unknown id, and text where the prefix is not at
    // the start each become a text item titled with that text.
    drop(*row, "alfa", QStringLiteral("g-1"), false);
    drop(*unknown, "alfa", QStringLiteral("g-1"), true);
    QMimeData inText;
    inText.setText("zobacz twf-item:i-1");
    drop(inText, "alfa", QStringLiteral("g-1"), true);
    ASSERT_TRUE(eventually([&] { return newItems().size() == 3; }));
    EXPECT_EQ(SessionMeta::load(Paths::sessions() + "/i-1")->groupId, std::nullopt);
    QStringList titles;
    for (const auto& meta : newItems())
        titles.append(meta.title.value_or(""));
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"twf-item:i-1", "twf-item:i-gone", "zobacz twf-item:i-1"}));
}

TEST_F(Drops, FilesFoldersMessagesAndImageObjects) {
    material("Folder/plan.pdf");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(TestHome::path() + "/in/Folder"),
        QUrl::fromLocalFile(material("\"dziwna\"\nnazwa.txt"))});
    files.setText("ścieżki jako tekst");
    // The folder becomes a group named after it and the file an item. The drag's text is not
    // imported. The log quotes names, escaping the quote and writing the newline as \x0a.
    drop(files, "alfa");
    ASSERT_TRUE(eventually([&] { return newItems().size() == 2; }));
    EXPECT_EQ(state->project("alfa")->groups->last().name, "Folder");
    EXPECT_EQ(newItems().size(), 2) << "the text of a file drag is not imported";
    EXPECT_TRUE(logLines().last().contains(
        R"( urls=["Folder", "\"dziwna\"\x0anazwa.txt"] texts=0 moves=0)"))
        << logLines().last().toStdString();

    QDir(Paths::sessions()).removeRecursively();
    QMimeData message;
    // An rfc822 message becomes an email item titled by its Subject header.
    message.setData(
        "message/rfc822", "From: a@example.com\r\nSubject: Przeciągnięty\r\n\r\nTreść\r\n");
    drop(message);
    ASSERT_TRUE(eventually([&] { return newItems().size() == 1; }));
    EXPECT_EQ(newItems()[0].kind, "email");
    EXPECT_EQ(newItems()[0].title, "Przeciągnięty");

    QDir(Paths::sessions()).removeRecursively();
    QMimeData picture;
    picture.setImageData(smallImage());
    drop(picture);
    ASSERT_TRUE(eventually([&] { return newItems().size() == 1; }));
    EXPECT_EQ(newItems()[0].kind, "image");
    // The title of a dropped image ends in four uppercase hex digits.
    EXPECT_TRUE(QRegularExpression("^Obraz [0-9A-F]{4}$").match(*newItems()[0].title).hasMatch());

    QDir(Paths::sessions()).removeRecursively();
    QMimeData pdf;
    // Raw PDF data is saved as a file whose title ends in .pdf.
    pdf.setData("application/pdf", "%PDF-1.4");
    drop(pdf);
    ASSERT_TRUE(eventually([&] { return newItems().size() == 1; }));
    EXPECT_TRUE(newItems()[0].title->endsWith(".pdf"));
}

TEST_F(Drops, ImagesOnAnItemBecomeItsScreens) {
    QMimeData images;
    images.setUrls({QUrl::fromLocalFile(picture("a.png")), QUrl::fromLocalFile(picture("b.jpg"))});
    // The item's place wins over the project argument "x": the log names alfa/g-1.
    drop(images, "x", std::nullopt, false, state->item("i-1"));
    ASSERT_TRUE(eventually(
        [&] { return SessionMeta::load(Paths::sessions() + "/i-1")->screens.size() == 2; }));
    EXPECT_EQ(SessionMeta::load(Paths::sessions() + "/i-1")->screens.size(), 2);
    EXPECT_TRUE(newItems().isEmpty());
    EXPECT_TRUE(logLines().last().contains(" target=alfa/g-1 "));

    QMimeData withAudio;
    withAudio.setUrls(
        {QUrl::fromLocalFile(picture("c.png")), QUrl::fromLocalFile(material("d.ogg"))});
    // With audio in the drop, the image is not added to i-1. One import item is made in i-1's
    // group instead, and i-1 keeps its two screens.
    drop(withAudio, "x", std::nullopt, false, state->item("i-1"));
    ASSERT_TRUE(eventually([&] { return newItems().size() == 1; }));
    EXPECT_EQ(SessionMeta::load(Paths::sessions() + "/i-1")->screens.size(), 2);
    const auto items = newItems();
    ASSERT_EQ(items.size(), 1) << "the call's image is the screen of its recording";
    EXPECT_EQ(items[0].kind, "import");
    EXPECT_EQ(items[0].groupId, "g-1");
}

TEST_F(Drops, NothingReadableIsLoggedAndShown) {
    QMimeData odd;
    odd.setData("x-special/nieznany", "?");
    odd.setData("text/uri-list", "");
    drop(odd, "alfa", QStringLiteral("g-1"));
    // A log line carries a UTC timestamp, the target and the offered types. An empty uri-list
    // gives urls=[].
    const QRegularExpression line(R"(^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \+0000 target=alfa/g-1 )"
                                  R"(types=\[(.*)\] urls=\[\] texts=0 moves=0$)");
    const auto match = line.match(logLines().last());
    ASSERT_TRUE(match.hasMatch()) << logLines().last().toStdString();
    EXPECT_TRUE(match.captured(1).contains("x-special/nieznany"));
    ASSERT_EQ(errors->size(), 1);
    // The single error ends with the same type list as the log line.
    EXPECT_TRUE(errors->at(0).at(0).toString().endsWith("(typy: " + match.captured(1) + ")"));
    EXPECT_TRUE(newItems().isEmpty());
}

} // namespace
