/*
 * Tests that AppState::implement writes an executable wdroz.command into the item's session folder
 * and starts it through a terminal found on PATH, so that claude runs in the project's repository
 * with one prompt naming the open change requests. They also check that each failure reaches the
 * user as a single errorShown message. The NoteExport tests check that exportNote copies note.md
 * and screenshots into the repository's notes folder only while the destination stays inside the
 * repository. Handoff builds the config, session files and AppState, and NoteExport adds a note
 * and a way to change repo and notesDir per case.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTest>

#include "appstate/app_state.h"
#include "processing/claude_code.h"
#include "support/library_fixture.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Resolves a path against the test home, so expectations match the absolute paths the code writes.
QString home(const QString& relative) {
    return QDir(TestHome::path()).filePath(relative);
}

// A project with a repository and an analysed item with change requests c1 (ticked), c2 and
// one whose id holds an apostrophe.
class Handoff : public ::testing::Test {
protected:
    // The repository path holds a space and an apostrophe, so the script and prompt must survive
    // shell quoting. The "bez-repo" project has no repository and serves the error test.
    void SetUp() override {
        auto shop = project("sklep", "Sklep");
        // The leading "~/" must expand to the test home: the claude-pwd check expects home("repo
        // o'brien").
        shop.repo = QStringLiteral("~/repo o'brien");
        writeConfig(configWith({shop, project("bez-repo", "Bez repozytorium")}));
        writeItem("item", "sklep");
        TestHome::writeFile("Vessamoor/sessions/item/result.json",
            R"({"changeRequests":[{"id":"c1","title":"a"},{"id":"c2","title":"b"},)"
            R"({"id":"it's","title":"c"}]})");
        // Marking c1 done is why the prompt lists only c2 and it's.
        TestHome::writeFile("Vessamoor/sessions/item/state.json", R"({"done":["c1"]})");
        // The repository must exist for claude to be started inside it.
        QDir().mkpath(home("repo o'brien"));
        // Saved before any test rewrites PATH, and restored in TearDown so later tests see the
        // usual PATH.
        m_path = qgetenv("PATH");
        state = std::make_unique<AppState>();
        // Every errorShown message is collected, so tests can count them and compare their text.
        QObject::connect(state.get(), &AppState::errorShown,
            [this](const QString& message) { errors.append(message); });
    }
    void TearDown() override { qputenv("PATH", m_path); }

    // A terminal that records its arguments and runs the rest of them, and a claude that
    // records where and with what it was started; PATH finds the terminal first.
    void installStandIns() {
        // The terminal writes all its arguments to terminal-args, one per line, then drops the
        // first (expected to be -e) and execs the rest, which is the script.
        TestHome::writeExecutable("bin/x-terminal-emulator",
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$HOME/terminal-args\"\nshift\nexec \"$@\"\n");
        // claude lives in ~/.local/bin, which is not on the PATH set below. The error test shows
        // it is still found there. It records its working directory, its argument count and its
        // first argument, and writes claude-prompt last.
        TestHome::writeExecutable(".local/bin/claude",
            "#!/bin/sh\npwd > \"$HOME/claude-pwd\"\nprintf '%s' \"$#\" > \"$HOME/claude-argc\"\n"
            "printf '%s' \"$1\" > \"$HOME/claude-prompt\"\n");
        // home/bin comes first so its terminal wins over an installed one. /usr/bin and /bin stay
        // so sh, printf and pwd resolve.
        qputenv("PATH", (home("bin") + ":/usr/bin:/bin").toUtf8());
    }

    // Dereferences the optional, so it requires "item" to have loaded from the session files.
    SessionItem item() { return *state->item("item"); }
    QString script() const { return home("Vessamoor/sessions/item/wdroz.command"); }

    std::unique_ptr<AppState> state;
    QStringList errors;

private:
    QByteArray m_path;
};

TEST_F(Handoff, ClaudeCodeStartsInTheRepositoryWithTheOpenChangeRequests) {
    installStandIns();
    state->implement(item());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The script must match the golden file once the test home path is put in for HOME.
    EXPECT_EQ(TestHome::readFile("Vessamoor/sessions/item/wdroz.command"),
        TestHome::golden("handoff/wdroz.command", "HOME", TestHome::path()).toUtf8());
    struct stat info { };
    ASSERT_EQ(stat(QFile::encodeName(script()).constData(), &info), 0);
    // The 07777 mask keeps the setuid, setgid and sticky bits as well, so the mode must be exactly
    // 0755.
    EXPECT_EQ(info.st_mode & 07777, 0755u);

    // The terminal runs on its own. claude-prompt is written last, so once it exists the pwd and
    // argc files are complete. Waits up to 10 s.
    ASSERT_TRUE(QTest::qWaitFor([] { return QFile::exists(home("claude-prompt")); }, 10000));
    EXPECT_EQ(TestHome::readFile("terminal-args"), "-e\n" + script().toUtf8() + "\n");
    EXPECT_EQ(TestHome::readFile("claude-pwd"), home("repo o'brien").toUtf8() + "\n");
    // One argument means the whole prompt, spaces and apostrophe included, reached claude as a
    // single word.
    EXPECT_EQ(TestHome::readFile("claude-argc"), "1");
    const auto dir = home("Vessamoor/sessions/item");
    EXPECT_EQ(QString::fromUtf8(TestHome::readFile("claude-prompt")),
        "Przeczytaj " + dir + "/result.json (zrzuty ekranu są w " + dir
            + "/screens, kontekst projektu w " + dir
            + "/context.md) i wdróż zmiany: c2, it's. Zacznij od krótkiego planu.");
}

TEST_F(Handoff, AfterAnExportClaudeCodeReadsTheExportedNote) {
    TestHome::writeFile("Vessamoor/sessions/item/note.md", "# Notatka\n");
    // With every change request done, the prompt has no list of ids and asks for all changes.
    TestHome::writeFile("Vessamoor/sessions/item/state.json", R"({"done":["c1","c2","it's"]})");
    // Exporting places the note in the repository under docs/notes/item.md. reloadSessions makes
    // the item see that export before implement runs.
    state->exportNote(item().folder(), "sklep");
    state->reloadSessions();
    installStandIns();
    state->implement(item());
    const auto text
        = QString::fromUtf8(TestHome::readFile("Vessamoor/sessions/item/wdroz.command"));
    // In the script the prompt is single-quoted, so the apostrophe in the path shows as '\''. The
    // prompt now starts from the exported note rather than result.json.
    EXPECT_TRUE(text.contains("'Przeczytaj " + home("repo o'\\''brien/docs/notes/item.md") + " ("))
        << text.toStdString();
    EXPECT_TRUE(text.contains(" i wdróż wszystkie zmiany. Zacznij")) << text.toStdString();
    // The stand-ins have ended before the test's home is removed.
    EXPECT_TRUE(QTest::qWaitFor([] { return QFile::exists(home("claude-prompt")); }, 10000));
}

TEST_F(Handoff, ProblemsAreShownAsErrors) {
    // A PATH with only an empty folder, and no claude installed yet: the claude lookup fails
    // first, and no script is written.
    qputenv("PATH", home("empty").toUtf8());
    state->implement(item());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
        "Nie udało się otworzyć Claude Code: nie znaleziono programu claude (zainstaluj Claude "
        "Code)");
    EXPECT_FALSE(QFile::exists(script()));

    // claude now exists in ~/.local/bin but PATH holds no terminal. The script is written before
    // the terminal lookup fails.
    installStandIns();
    qputenv("PATH", home("empty").toUtf8());
    errors.clear();
    state->implement(item());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0],
        "Nie udało się otworzyć Claude Code: nie znaleziono emulatora terminala "
        "(x-terminal-emulator, gnome-terminal, konsole, xterm…)");
    EXPECT_TRUE(QFile::exists(script()));

    // A project without a repository gives its own message. value(1) yields an empty string rather
    // than failing if that message is missing.
    writeItem("unfiled", "bez-repo");
    state->reloadSessions();
    state->implement(*state->item("unfiled"));
    EXPECT_EQ(errors.value(1),
        "Ten temat nie ma ustawionego repozytorium (prawy klik na temacie → Edytuj temat…).");

    QFile::remove(script());
    // A directory at the script's path makes writing fail, and the message names that path.
    QDir().mkpath(script());
    state->implement(item());
    EXPECT_EQ(
        errors.value(2), "Nie udało się otworzyć Claude Code: nie można zapisać pliku " + script());
}

class NoteExport : public Handoff {
protected:
    // Every NoteExport test starts with a note, so exports only stop when a test removes it or
    // gives a bad project or destination.
    void SetUp() override {
        Handoff::SetUp();
        TestHome::writeFile("Vessamoor/sessions/item/note.md", "# Notatka\n");
    }
    // std::nullopt clears the field. projects[0] is "sklep", the first project written in
    // Handoff::SetUp.
    void setRepository(const std::optional<QString>& repo, const std::optional<QString>& notes) {
        state->updateConfig([&](AppConfig& config) {
            config.projects[0].repo = repo;
            config.projects[0].notesDir = notes;
        });
    }
    // After a successful export, output.txt holds the absolute path of the exported note.
    QByteArray output() { return TestHome::readFile("Vessamoor/sessions/item/output.txt"); }
    void exportItem(const QString& projectId = "sklep") {
        // Builds the ItemFolder from the id and the folder path directly rather than asking
        // AppState for it.
        state->exportNote({"item", home("Vessamoor/sessions/item")}, projectId);
    }
};

TEST_F(NoteExport, DestinationFollowsTheProjectsRepositoryAndNotesFolder) {
    QDir().mkpath(home("outside"));
    QDir().mkpath(home("code/docs"));
    // A link inside the repository that leads outside it, so the export must look past symlinks.
    QFile::link(home("outside"), home("code/docs/linked"));
    const struct {
        std::optional<QString> repo;
        std::optional<QString> notesDir;
        // An absent or empty notesDir means docs/notes, "." means the repository root, and a
        // missing or blank repo means Vessamoor/notes/<project id>, whatever notesDir says. "..",
        // absolute paths and links that lead outside export nothing.
        std::optional<QString> note; // absent: nothing is exported
    } cases[] = {
        {"~/code", std::nullopt, "code/docs/notes/item.md"},
        {"~/code", "", "code/docs/notes/item.md"},
        {"~/code", "notatki/2024/", "code/notatki/2024/item.md"},
        {"~/code", ".", "code/item.md"},
        {std::nullopt, "notatki", "Vessamoor/notes/sklep/item.md"},
        {"  ", std::nullopt, "Vessamoor/notes/sklep/item.md"},
        {"~/code", "../outside", std::nullopt},
        {"~/code", "notatki/../../outside", std::nullopt},
        {"~/code", home("outside"), std::nullopt},
        {"~/code", "docs/linked", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto label = c.repo.value_or("-") + " " + c.notesDir.value_or("-");
        // Removed each round, so a rejected case cannot pass on the previous case's output.
        QFile::remove(home("Vessamoor/sessions/item/output.txt"));
        setRepository(c.repo, c.notesDir);
        exportItem();
        if (c.note) {
            EXPECT_EQ(output(), home(*c.note).toUtf8()) << label.toStdString();
            EXPECT_EQ(TestHome::readFile(*c.note), "# Notatka\n") << label.toStdString();
            QFile::remove(home(*c.note));
        } else {
            EXPECT_FALSE(QFile::exists(home("Vessamoor/sessions/item/output.txt")))
                << label.toStdString();
        }
    }
    // No rejected case left anything behind outside the repository.
    EXPECT_TRUE(QDir(home("outside")).isEmpty());
}

TEST_F(NoteExport, ExportingAgainReplacesTheNoteAndKeepsScreenshots) {
    // Screenshots are copied to docs/notes/assets/<item id>/.
    TestHome::writeFile("Vessamoor/sessions/item/screens/001.png", "one");
    TestHome::writeFile("Vessamoor/sessions/item/screens/002.png", "two");
    exportItem();
    const auto assets = QStringLiteral("repo o'brien/docs/notes/assets/item/");
    EXPECT_EQ(TestHome::readFile(assets + "001.png"), "one");
    EXPECT_EQ(TestHome::readFile(assets + "002.png"), "two");

    // A second export replaces the note but keeps an asset that already exists, even one edited in
    // the repository.
    TestHome::writeFile(assets + "001.png", "edited in the repository");
    TestHome::writeFile("Vessamoor/sessions/item/note.md", "# Nowa wersja\n");
    exportItem();
    EXPECT_EQ(TestHome::readFile("repo o'brien/docs/notes/item.md"), "# Nowa wersja\n");
    EXPECT_EQ(TestHome::readFile(assets + "001.png"), "edited in the repository");
}

TEST_F(NoteExport, OnlyScreenshotsInsideTheItemAreCopied) {
    TestHome::writeFile("secret.txt", "private");
    TestHome::writeFile("Vessamoor/sessions/item/screens/001.png", "one");
    // A link pointing outside the item and a subfolder are both skipped; only the plain file
    // inside screens is copied.
    QFile::link(home("secret.txt"), home("Vessamoor/sessions/item/screens/002.png"));
    QDir().mkpath(home("Vessamoor/sessions/item/screens/folder"));
    exportItem();
    const QDir assets(home("repo o'brien/docs/notes/assets/item"));
    EXPECT_EQ(assets.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"001.png"});
}

TEST_F(NoteExport, WithoutANoteOrProjectNothingChanges) {
    TestHome::writeFile("Vessamoor/sessions/item/output.txt", "earlier");
    // An unknown project and a missing note both leave output.txt as it was and do not even create
    // the docs folder.
    exportItem("no-such-project");
    QFile::remove(home("Vessamoor/sessions/item/note.md"));
    exportItem();
    EXPECT_EQ(output(), "earlier");
    EXPECT_FALSE(QFile::exists(home("repo o'brien/docs")));
}

TEST_F(NoteExport, AnIdThatIsNoFileNameExportsNothing) {
    writeItem("odd", "sklep", std::nullopt, QDateTime::currentDateTimeUtc(),
        [](SessionMeta& meta) { meta.id = QStringLiteral("../escape"); });
    TestHome::writeFile("Vessamoor/sessions/odd/note.md", "# Notatka\n");
    state->reloadSessions();
    const auto odd = state->item("../escape");
    ASSERT_TRUE(odd.has_value());
    state->exportNote(odd->folder(), "sklep");
    EXPECT_FALSE(QFile::exists(home("repo o'brien/docs/escape.md")));
    EXPECT_FALSE(QFile::exists(home("Vessamoor/sessions/odd/output.txt")));
}

TEST_F(NoteExport, AFailedCopyKeepsTheEarlierExport) {
    exportItem();
    TestHome::writeFile("Vessamoor/sessions/item/note.md", QByteArray(64 * 1024, 'x'));
    // A full disk, as far as this process can tell: files may not grow past 1 KiB.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // SIGXFSZ is ignored so a write past the limit fails with an error instead of killing the test
    // process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    exportItem();
    // The limit and the handler are restored before any assertion, so a failure cannot leave them
    // in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(TestHome::readFile("repo o'brien/docs/notes/item.md"), "# Notatka\n");
    // The earlier note is intact and no temporary file remains beside it.
    EXPECT_EQ(QDir(home("repo o'brien/docs/notes")).entryList(QDir::Files), QStringList{"item.md"});
}

// shellQuoted wraps the value in single quotes and turns each ' into '\''. So "''" becomes ' +
// '\'' + '\'' + ' = ''\'''\'''. Empty gives ''. Inside the quotes, $, backticks, double quotes,
// backslashes and newlines stay literal.
TEST(ShellQuoting, EveryValueIsOneSingleQuotedWord) {
    const struct {
        QString value;
        QString quoted;
    } cases[] = {
        {"", "''"},
        {"plain", "'plain'"},
        {"it's", "'it'\\''s'"},
        {"''", "''\\'''\\'''"},
        {"$HOME `id` \"x\" \\ \n", "'$HOME `id` \"x\" \\ \n'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ClaudeCode::shellQuoted(c.value), c.quoted) << c.value.toStdString();
}

} // namespace
