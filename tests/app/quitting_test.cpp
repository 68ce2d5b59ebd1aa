#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>

#include "library/file_io.h"
#include "library/paths.h"
#include "library/session_meta.h"
#include "platform/process_group.h"
#include "support/app_process.h"
#include "support/eventually.h"
#include "support/growing_file.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// Runs the application with the hook and this Claude Code time limit (none: the default) until
// it has ended, quitting it once the stand-in's helper runs when there is no limit to end it.
void runUntilEnded(const std::pair<QString, QString>& hook, std::optional<int> timeLimit) {
    auto config = configWith({project("alfa", "Alfa")});
    config.onboarded = true;
    config.claudeAskTimeLimit = timeLimit;
    writeConfig(config);
    RunningApp app({hook});
    if (!timeLimit) {
        ASSERT_EVENTUALLY(StandInPrograms::stubbornGroup() > 0, 60000);
        ASSERT_TRUE(ProcessGroup::isRunning(StandInPrograms::stubbornGroup()));
        app.terminate();
    }
    ASSERT_TRUE(app.ended()) << app.process.readAllStandardError().toStdString();
}

// Claude Code, asked or translating, has started a helper that ignores SIGTERM. Once the
// application has quit, nothing of it runs: quit while the tool runs, or just after the tool was
// ended at its time limit, while its helper waits for the SIGKILL (the hook ends the application
// as soon as the run has ended).
TEST(Quitting, EndsClaudeCodeWithEverythingItStarted) {
    const QString itemId = "2024-03-02_090500_alfa";
    writeItem(itemId, "alfa");
    TestHome::writeFile("Vessamoor/sessions/" + itemId + "/transcript.srt",
        "1\n00:00:01,000 --> 00:00:02,000\nDzień dobry.\n");
    const auto expectAllEnded = [](pid_t group) {
        ASSERT_GT(group, 0);
        EXPECT_FALSE(ProcessGroup::isRunning(group));
        EXPECT_TRUE(StandInPrograms::stubbornHelperEnded());
        ::kill(-group, SIGKILL); // whatever a failure left behind
    };
    const std::pair<QString, QString> ask{"TWF_ASK", "project:alfa|Co ustalono?"};
    const std::pair<QString, QString> translate{"TWF_TRANSLATE", itemId + "|en"};
    {
        SCOPED_TRACE("quit while asking");
        StandInPrograms::installClaudeWithStubbornHelper();
        runUntilEnded(ask, std::nullopt);
        expectAllEnded(StandInPrograms::stubbornGroup());
    }
    for (const auto& hook : {ask, translate}) {
        SCOPED_TRACE(hook.first.toStdString() + " past the limit");
        expectAllEnded(StandInPrograms::runPastTheLimitWithStubbornHelper(
            [&](int seconds) { runUntilEnded(hook, seconds); }));
    }
}

// Every file below the folder, hidden ones too.
QStringList filesUnder(const QString& folder) {
    QStringList files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks,
        QDirIterator::Subdirectories);
    while (walk.hasNext())
        files.append(walk.next());
    return files;
}

// Quit while an import copies a recording still being written, so that the copy could never
// end first: the application ends at once, leaving no part of the item; the next start makes
// the item from where its files lie, with all it would have had, and a start after that lists
// it once.
TEST(Quitting, AnImportCutShortIsListedAtTheNextStart) {
    auto alfa = project("alfa", "Alfa");
    alfa.aiMode = AIMode::off; // processing marks a file done at once
    auto config = configWith({alfa});
    config.onboarded = true;
    writeConfig(config);
    const auto recording = TestHome::writeFile("in/nagranie.m4a", "");
    const auto document = TestHome::path() + "/in/nagranie.bin";
    ASSERT_TRUE(QFile::link(recording, document));
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(TestHome::path() + "/in/tablica.png"));

    const struct {
        const char* name;
        QString imported; // "|"-separated
        QString kind;
        QString stored; // the copy
        QStringList screens;
        bool processed; // a call's processing would need the transcription tools
    } cases[] = {
        {"a file", document, "file", "files/nagranie.bin", {}, true},
        {"a call with its picture", recording + "|" + TestHome::path() + "/in/tablica.png",
            "import", "audio.m4a", {"screens/001.png"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(Paths::sessions()).removeRecursively();
        ASSERT_TRUE(QFile::resize(recording, 0));
        {
            GrowingFile growing(recording, Paths::sessions(), 1LL << 30);
            RunningApp app({{"TWF_IMPORT", c.imported + "|alfa"}});
            ASSERT_EVENTUALLY(growing.copying(), 60000);
            app.terminate();
            ASSERT_TRUE(app.ended()) << app.process.readAllStandardError().toStdString();
            EXPECT_FALSE(growing.reachedLimit()) << "the quit waited for the copy to end";
        }
        EXPECT_EQ(filesUnder(Paths::sessions()), QStringList()) << "no part of the item stays";
        const auto size = QFileInfo(recording).size();

        RunningApp next({});
        const auto made = [&]() -> std::optional<SessionMeta> {
            const auto items = QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            if (items.size() != 1)
                return std::nullopt;
            const auto dir = Paths::sessions() + '/' + items[0];
            auto meta = SessionMeta::load(dir);
            if (!meta || QFileInfo(dir + '/' + c.stored).size() != size
                || (c.processed && FileIO::readBytes(dir + "/status") != "done"))
                return std::nullopt;
            return meta;
        };
        ASSERT_EVENTUALLY(made(), 60000);
        next.terminate();
        ASSERT_TRUE(next.ended()) << next.process.readAllStandardError().toStdString();
        const auto meta = *made();
        EXPECT_EQ(meta.kind, c.kind);
        EXPECT_EQ(meta.projectId, "alfa");
        EXPECT_EQ(
            meta.kind == "file" ? meta.files.value_or(QStringList()).value(0) : meta.audioFile,
            c.stored);
        QStringList screens;
        for (const auto& screen : meta.screens)
            screens.append(screen.file);
        EXPECT_EQ(screens, c.screens);
        for (const auto& screen : c.screens)
            EXPECT_TRUE(QFileInfo(Paths::sessions() + '/' + meta.id + '/' + screen).isFile())
                << screen.toStdString();

        qputenv("TWF_SNAPSHOT", (TestHome::path() + "/shot.png").toUtf8());
        qputenv("TWF_SNAPDELAY", "0.5");
        const auto listed = runApp({});
        qunsetenv("TWF_SNAPSHOT");
        EXPECT_EQ(listed.standardOutput, "sessions=1 nav=home\n") << "made once";
    }
}

// A start made while the application quits waits for it to end, then opens its window instead
// of giving up on an instance that no longer answers: during a quit that a wait for an import's
// copy would never end, and during one that gives Claude Code's helper, which ignores SIGTERM,
// its seconds to end.
TEST(Quitting, AStartWhileTheApplicationQuitsOpensTheWindowOnceItHasEnded) {
    auto config = configWith({project("alfa", "Alfa")});
    config.onboarded = true;
    writeConfig(config);
    const QString itemId = "2024-03-02_090500_alfa";
    writeItem(itemId, "alfa");
    TestHome::writeFile("Vessamoor/sessions/" + itemId + "/transcript.srt",
        "1\n00:00:01,000 --> 00:00:02,000\nDzień dobry.\n");
    const auto document = TestHome::writeFile("in/plan.bin", "");
    std::optional<GrowingFile> growing;
    const struct {
        const char* name;
        std::pair<QString, QString> hook;
        std::function<void()> prepare;
        std::function<bool()> busy; // the work the quit meets is under way
    } cases[] = {
        {"importing", {"TWF_IMPORT", document + "|alfa"},
            [&] { growing.emplace(document, Paths::sessions(), 1LL << 30); },
            [&] { return growing->copying(); }},
        {"asking", {"TWF_ASK", "project:alfa|Co ustalono?"},
            [] { StandInPrograms::installClaudeWithStubbornHelper(); },
            [] {
                return StandInPrograms::stubbornGroup() > 0
                    && ProcessGroup::isRunning(StandInPrograms::stubbornGroup());
            }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        RunningApp quitting({c.hook});
        ASSERT_EVENTUALLY(c.busy(), 60000);

        // Held while the second start is made, so that it comes before the first has ended.
        quitting.signal(SIGSTOP);
        quitting.terminate();
        RunningApp second(
            {{"TWF_SNAPSHOT", TestHome::path() + "/shot.png"}, {"TWF_SNAPDELAY", "0.5"}});
        ASSERT_TRUE(second.process.waitForStarted());
        quitting.signal(SIGCONT);
        ASSERT_TRUE(quitting.ended()) << quitting.process.readAllStandardError().toStdString();
        if (growing) {
            EXPECT_FALSE(growing->reachedLimit()) << "the quit waited for the copy to end";
            growing.reset();
        }

        ASSERT_TRUE(second.ended()) << second.process.readAllStandardError().toStdString();
        EXPECT_EQ(second.process.exitCode(), 0)
            << second.process.readAllStandardError().toStdString();
        EXPECT_TRUE(second.process.readAllStandardOutput().startsWith("sessions="))
            << "the window was shown";
    }
}

// Quit while "Udostępnij" copies a recording still being written, so that the copy cannot end
// first: the application ends with nothing of the copy left, and a start right after runs.
TEST(Quitting, CutsOffTheSharedCopyBeingMade) {
    const QString itemId = "2024-03-02_090500_alfa";
    writeItem(itemId, "alfa", std::nullopt, QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
        [](SessionMeta& meta) { meta.audioFile = "audio.m4a"; });
    writeStatus(itemId, "done");
    const auto recording
        = TestHome::writeFile("Vessamoor/sessions/" + itemId + "/audio.m4a", "pretend AAC");
    auto config = configWith({project("alfa", "Alfa")});
    config.onboarded = true;
    writeConfig(config);
    const auto copies = qEnvironmentVariable("XDG_CACHE_HOME") + "/vessamoor/Vessamoor-eksport";
    GrowingFile growing(recording, copies, 1LL << 30);

    RunningApp app({{"TWF_SHARE", itemId}});
    ASSERT_EVENTUALLY(growing.copying(), 60000);
    app.terminate();
    ASSERT_TRUE(app.ended()) << app.process.readAllStandardError().toStdString();
    EXPECT_FALSE(growing.reachedLimit()) << "the quit waited for the copy to end";
    growing.stop();
    EXPECT_EQ(QDir(copies).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    qputenv("TWF_SNAPSHOT", (TestHome::path() + "/shot.png").toUtf8());
    qputenv("TWF_SNAPDELAY", "0.5");
    const auto next = runApp({});
    qunsetenv("TWF_SNAPSHOT");
    EXPECT_EQ(next.exitCode, 0) << next.standardError.toStdString();
    EXPECT_EQ(next.standardOutput, "sessions=1 nav=home\n");
}

} // namespace
