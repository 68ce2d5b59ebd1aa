#include <gtest/gtest.h>

#include <csignal>

#include <QProcess>

#include "platform/process_group.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

using namespace LibraryFixture;

namespace {

// The application as the user starts it, with the test's environment and these variables.
struct RunningApp {
    explicit RunningApp(const QList<std::pair<QString, QString>>& variables) {
        auto environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables)
            environment.insert(name, value);
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
    }

    // A logout or shutdown quits it as Ctrl+Q does.
    void terminate() { ::kill(pid_t(process.processId()), SIGTERM); }

    bool ended() {
        return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit;
    }

    QProcess process;
};

// Claude Code, asked or translating, has started a helper that ignores SIGTERM. Once the
// application has quit, nothing of it runs: quit while the tool runs, or just after the tool was
// ended at its time limit, while its helper waits for the SIGKILL (the hook ends the application
// as soon as the run has ended).
TEST(Quitting, EndsClaudeCodeWithEverythingItStarted) {
    const QString itemId = "2024-03-02_090500_alfa";
    writeItem(itemId, "alfa");
    TestHome::writeFile("Vessamoor/sessions/" + itemId + "/transcript.srt",
        "1\n00:00:01,000 --> 00:00:02,000\nDzień dobry.\n");
    const struct {
        const char* name;
        std::pair<QString, QString> hook;
        std::optional<int> timeLimit;
    } cases[] = {
        {"quit while asking", {"TWF_ASK", "project:alfa|Co ustalono?"}, std::nullopt},
        {"asked past the limit", {"TWF_ASK", "project:alfa|Co ustalono?"}, 1},
        {"translated past the limit", {"TWF_TRANSLATE", itemId + "|en"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto config = configWith({project("alfa", "Alfa")});
        config.onboarded = true;
        config.claudeAskTimeLimit = c.timeLimit;
        writeConfig(config);
        StandInPrograms::installClaudeWithStubbornHelper();

        RunningApp app({c.hook});
        ASSERT_EVENTUALLY(StandInPrograms::stubbornGroup() > 0, 30000);
        const auto group = StandInPrograms::stubbornGroup();
        ASSERT_TRUE(ProcessGroup::isRunning(group));
        if (!c.timeLimit)
            app.terminate();
        ASSERT_TRUE(app.ended()) << app.process.readAllStandardError().toStdString();

        EXPECT_FALSE(ProcessGroup::isRunning(group));
        EXPECT_TRUE(StandInPrograms::stubbornHelperEnded());
        ::kill(-group, SIGKILL); // whatever a failure left behind
    }
}

} // namespace
