/*
 * Exercises the ClaudeCode layer directly. It covers building the bash command that runs the found
 * tool, starting it with a time limit and an output mode, and ending runs with their process
 * groups on timeout or at quit. It also checks the timeout texts and the configured limits. The
 * run helper starts a command the way the features do and turns the event loop until the callback
 * fires. Some installed scripts leave a helper that ignores SIGTERM, to show that whole groups are
 * killed.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <functional>

#include <QDir>
#include <QFile>
#include <QTest>

#include "library/app_config.h"
#include "pipeline_fixture.h"
#include "platform/process_group.h"
#include "processing/claude_code.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/test_home.h"

using namespace PipelineFixture;
using StandInPrograms::awaitStubbornHelper;
using StandInPrograms::installClaudeLeavingStubbornHelper;
using StandInPrograms::stubbornGroup;

namespace {

// The spaces around the answer show that ClaudeCode returns the raw output; callers here trim it
// themselves.
void installStandIn() {
    installClaudeRunning("echo \" odpowiedź \"\n");
}

// Starts the command as the features do, runs `beforeTheLoop`, then turns the event loop until the
// command has ended. Its time limit is counted on the event loop, from then on at the earliest.
std::expected<QByteArray, QString> run(
    const ClaudeCode::Command& command, ClaudeCode::Output output = {ClaudeCode::Output::collect},
    int timeLimit = 60, const std::function<void()>& beforeTheLoop = [] {}) {
    // Set by the callback and polled by the wait. A run that never reports within 30 s yields the
    // "never ended" error instead of hanging the test.
    std::optional<std::expected<QByteArray, QString>> ended;
    ClaudeCode::start(command, output, timeLimit, ClaudeCode::Work::question,
        ClaudeCode::AtQuit::end,
        [&](const std::expected<QByteArray, QString>& result) { ended = result; });
    // Runs after start but before the loop turns, so the limit, counted on the loop, has not begun
    // yet.
    beforeTheLoop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended.has_value(); }, 30000));
    return ended.value_or(std::unexpected(QStringLiteral("never ended")));
}

// The shell text never changes. The tool's path, folder and model travel in TWF_ variables and the
// prompt arrives on standard input, so the shell never parses any of them. bash -l gives a login
// environment, and the tool's folder is put first on PATH before exec.
TEST(ClaudeCodeCommand, OneFixedCommandTextWithThePromptOnStandardInput) {
    installStandIn();
    const auto command = ClaudeCode::command({QStringLiteral("Pytanie"), ClaudeCode::askOptions,
        {{QStringLiteral("TWF_DIR"), QStringLiteral("/x")}}, QStringLiteral("/x"), QString()});
    const auto tool = TestHome::path() + QStringLiteral("/.local/bin/claude");
    EXPECT_EQ(command.executable, tool);
    EXPECT_EQ(command.environment.value(QStringLiteral("TWF_CLAUDE")), tool);
    EXPECT_EQ(command.program, u"/bin/bash");
    EXPECT_EQ(command.arguments,
        QStringList({QStringLiteral("-lc"),
            QStringLiteral("export PATH=\"${TWF_CLAUDE%/*}:$PATH\"; exec \"$TWF_CLAUDE\" -p "
                           "--allowedTools Read Glob Grep --add-dir \"$TWF_DIR\" "
                           "--permission-mode default")}));
    EXPECT_EQ(command.input, QStringLiteral("Pytanie").toUtf8());
    EXPECT_EQ(command.environment.value(QStringLiteral("TWF_DIR")), u"/x");
    EXPECT_FALSE(command.environment.contains(QStringLiteral("TWF_MODEL")))
        << "an empty model adds nothing";
    EXPECT_TRUE(command.environment.contains(QStringLiteral("HOME")));
    EXPECT_EQ(command.workingDirectory, u"/x");
}

// The prompt, model and folder hold quotes, $(...), backticks and a trailing backslash. Each must
// reach the tool as one literal value, and no pwned file may appear. Translation options add Write
// and acceptEdits, and a non-empty model adds --model.
TEST(ClaudeCodeCommand, RunsTheStandInWithHostileTextsAsPlainArguments) {
    installStandIn();
    const auto dir = TestHome::path() + QStringLiteral("/item \"$(touch pwned)\"");
    QDir().mkpath(dir);
    const auto prompt = QStringLiteral("Przetłumacz \"; touch pwned; echo `id` $HOME\\");
    const auto model = QStringLiteral("opus\"; touch pwned; \"");
    const auto command = ClaudeCode::command(
        {prompt, ClaudeCode::translateOptions, {{QStringLiteral("TWF_DIR"), dir}}, dir, model});

    const auto output = run(command);
    ASSERT_TRUE(output) << output.error().toStdString();
    EXPECT_EQ(output->trimmed(), "odpowiedź");

    EXPECT_EQ(claudeArguments(),
        QStringList({QStringLiteral("-p"), QStringLiteral("--allowedTools"), QStringLiteral("Read"),
            QStringLiteral("Write"), QStringLiteral("--add-dir"), dir,
            QStringLiteral("--permission-mode"), QStringLiteral("acceptEdits"),
            QStringLiteral("--model"), model}));
    EXPECT_EQ(claudeRecord("prompt"), prompt);
    EXPECT_EQ(claudeRecord("dir"), dir);
    EXPECT_EQ(claudeRecord("model"), model);
    EXPECT_EQ(claudeRecord("pwd").trimmed(), dir);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(TestHome::path() + QStringLiteral("/pwned")));
}

// The prompt grows past 300 KiB of mixed ASCII and Polish text and must arrive byte for byte over
// standard input.
TEST(ClaudeCodeCommand, APromptBeyondTheArgumentLimitReachesTheToolWhole) {
    installStandIn();
    // Far past the 128 KiB that one argument or environment string may take.
    QString prompt;
    for (int i = 0; prompt.size() < 300 * 1024; ++i)
        prompt += QStringLiteral("- materiał %1 „zażółć gęślą jaźń”\n").arg(i);
    const auto output
        = run(ClaudeCode::command({prompt, ClaudeCode::askOptions, {}, TestHome::path(), {}}));
    ASSERT_TRUE(output) << output.error().toStdString();
    EXPECT_EQ(claudeRecord("prompt"), prompt);
}

// discard succeeds with empty output. log writes stdout and stderr to the named file in the order
// they were printed.
TEST(ClaudeCodeCommand, OutputGoesWhereTheFeatureWantsIt) {
    installClaudeRunning("echo wynik\necho kłopot >&2\n");
    const auto command = ClaudeCode::command(
        {QStringLiteral("P"), ClaudeCode::askOptions, {}, TestHome::path(), {}});
    const auto log = TestHome::path() + QStringLiteral("/run.log");

    const auto discarded = run(command, {ClaudeCode::Output::discard});
    ASSERT_TRUE(discarded);
    EXPECT_TRUE(discarded->isEmpty());
    EXPECT_TRUE(run(command, {ClaudeCode::Output::log, log}));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("run.log")), "wynik\nkłopot\n");
}

// The tool is ended with what it started, also a helper that outlives the tool by ignoring
// SIGTERM, whichever way its output goes (answers, translations and state updates).
TEST(ClaudeCodeCommand, ARunPastItsTimeLimitIsEndedWithEverythingItStarted) {
    // Each output mode gets a fresh script and a 1-second limit. Waiting for the helper in
    // beforeTheLoop ensures it exists before the limit can fire. Because the helper survives
    // SIGTERM, its ending proves the whole group was killed.
    for (const auto kind :
        {ClaudeCode::Output::collect, ClaudeCode::Output::discard, ClaudeCode::Output::log}) {
        SCOPED_TRACE(int(kind));
        installClaudeWithStubbornHelper();
        const auto output = run(ClaudeCode::command({QStringLiteral("P"), ClaudeCode::askOptions,
                                    {}, TestHome::path(), {}}),
            {kind}, 1, [] { EXPECT_GT(awaitStubbornHelper(), 0); });
        ASSERT_FALSE(output);
        EXPECT_EQ(output.error(), ClaudeCode::timedOut(1, ClaudeCode::Work::question));
        EXPECT_EVENTUALLY(stubbornHelperEnded(), 30000);
    }
}

// As the application quits, runs that end with it go with everything they started, and so do
// runs already ended at their limit, whose helper still waits for its SIGKILL; a run left to run
// on (a state update) goes on. Nothing more is reported.
TEST(ClaudeCodeCommand, QuittingEndsTheRunsThatEndWithTheApplication) {
    installClaudeWithStubbornHelper();
    const auto command = ClaudeCode::command(
        {QStringLiteral("P"), ClaudeCode::askOptions, {}, TestHome::path(), {}});
    // Started one after another, so that each one's group is known, and each helper is there
    // before the event loop can count a limit.
    const auto startRun = [&](ClaudeCode::AtQuit atQuit, int timeLimit, int& reports) {
        // The group id seen before the start lets awaitStubbornHelper tell this run's group from
        // earlier ones.
        const auto before = stubbornGroup();
        ClaudeCode::start(command, {ClaudeCode::Output::collect}, timeLimit,
            ClaudeCode::Work::question, atQuit,
            [&reports](const std::expected<QByteArray, QString>&) { ++reports; });
        const auto group = awaitStubbornHelper(before);
        EXPECT_GT(group, 0);
        return group;
    };
    int endsReports = 0, runsOnReports = 0, timedOutReports = 0;
    // There are three runs: one that ends at quit, one left to run on, and one that runs on but
    // times out after a second.
    const auto ends = startRun(ClaudeCode::AtQuit::end, 600, endsReports);
    const auto runsOn = startRun(ClaudeCode::AtQuit::runOn, 600, runsOnReports);
    const auto timedOut = startRun(ClaudeCode::AtQuit::runOn, 1, timedOutReports);
    // The timed-out run has already reported, yet its group lives on because the helper ignored
    // SIGTERM.
    ASSERT_EVENTUALLY(timedOutReports == 1, 30000);
    ASSERT_TRUE(ProcessGroup::isRunning(timedOut)) << "its helper ignores SIGTERM";

    // Quitting kills the "end" run and the timed-out run's leftover group but spares "runOn".
    // After settleEvents, the killed run has reported nothing and the timed-out one has not
    // reported a second time.
    ClaudeCode::endRunsForQuit();
    EXPECT_FALSE(ProcessGroup::isRunning(ends));
    EXPECT_FALSE(ProcessGroup::isRunning(timedOut));
    EXPECT_TRUE(ProcessGroup::isRunning(runsOn));
    settleEvents();
    EXPECT_EQ(endsReports, 0);
    EXPECT_EQ(timedOutReports, 1);

    ::kill(-runsOn, SIGKILL);
    // Killed by hand, the runOn group still reports through its callback.
    EXPECT_EVENTUALLY(runsOnReports == 1, 30000);
}

// With no tool found, the command's executable is empty and starting it fails at once with the
// not-found reason.
TEST(ClaudeCodeCommand, WithoutAnExecutableNothingStartsAndTheReasonIsGiven) {
    if (const auto found = ClaudeCode::executable())
        GTEST_SKIP() << found->toStdString() << " is installed on this machine";
    const InterfaceLanguage polish("pl");
    const auto command = ClaudeCode::command(
        {QStringLiteral("P"), ClaudeCode::askOptions, {}, TestHome::path(), {}});
    EXPECT_TRUE(command.executable.isEmpty());
    const auto output = run(command);
    ASSERT_FALSE(output);
    EXPECT_EQ(output.error(),
        QStringLiteral("Nie udało się uruchomić Claude: nie znaleziono programu claude "
                       "(zainstaluj Claude Code)"));
}

// A run that finished may leave something it started running, which ignores SIGTERM: quitting
// ends it too, with its whole group.
TEST(ClaudeCodeCommand, QuittingEndsWhatAFinishedRunLeftRunning) {
    // The script answers and exits but leaves its helper running. Whichever AtQuit the run had,
    // endRunsForQuit must end the helper's group.
    for (const auto atQuit : {ClaudeCode::AtQuit::end, ClaudeCode::AtQuit::runOn}) {
        SCOPED_TRACE(int(atQuit));
        installClaudeLeavingStubbornHelper();
        std::optional<std::expected<QByteArray, QString>> ended;
        ClaudeCode::start(ClaudeCode::command({QStringLiteral("P"), ClaudeCode::askOptions, {},
                              TestHome::path(), {}}),
            {ClaudeCode::Output::collect}, 600, ClaudeCode::Work::question, atQuit,
            [&](const std::expected<QByteArray, QString>& result) { ended = result; });
        ASSERT_EVENTUALLY(ended.has_value(), 30000);
        ASSERT_TRUE(*ended);
        EXPECT_EQ(ended->value().trimmed(), "Odpowiedź.");
        ASSERT_FALSE(stubbornHelperEnded()) << "the helper outlives the run";

        ClaudeCode::endRunsForQuit();
        EXPECT_EVENTUALLY(stubbornHelperEnded(), 30000);
        EXPECT_FALSE(ProcessGroup::isRunning(stubbornGroup()));
    }
}

// A limit that divides by 60 is shown in minutes: 60 gives 1 min and 1800 gives 30 min, while 90
// stays 90 s. The work kind picks the phrase for what was interrupted, and the text follows the
// interface language.
TEST(ClaudeCodeCommand, ATimedOutRunSaysItsLimitAndWhatWasStopped) {
    const struct {
        const char* language;
        int seconds;
        ClaudeCode::Work work;
        const char* text;
    } cases[] = {
        {"pl", 5, ClaudeCode::Work::question,
            "Claude Code nie skończył w ciągu 5 s i został zatrzymany; pytanie przerwane."},
        {"pl", 60, ClaudeCode::Work::translation,
            "Claude Code nie skończył w ciągu 1 min i został zatrzymany; tłumaczenie przerwane."},
        {"pl", 30 * 60, ClaudeCode::Work::processing,
            "Claude Code nie skończył w ciągu 30 min i został zatrzymany; przetwarzanie "
            "przerwane."},
        {"pl", 90, ClaudeCode::Work::processing,
            "Claude Code nie skończył w ciągu 90 s i został zatrzymany; przetwarzanie przerwane."},
        {"en", 5, ClaudeCode::Work::question,
            "Claude Code did not finish within 5 s and was stopped; the question was interrupted."},
        {"en", 60, ClaudeCode::Work::translation,
            "Claude Code did not finish within 1 min and was stopped; the translation was "
            "interrupted."},
    };
    for (const auto& c : cases) {
        const InterfaceLanguage language(c.language);
        EXPECT_EQ(ClaudeCode::timedOut(c.seconds, c.work), QString::fromUtf8(c.text))
            << c.language << " " << c.seconds;
    }
}

// The defaults are 30 minutes and 10 minutes. claudeTimeLimit 90 replaces the first, while
// claudeAskTimeLimit 0 leaves the quick default in place.
TEST(ClaudeCodeCommand, TimeLimitsComeFromTheConfigurationOrTheDefaults) {
    AppConfig config;
    EXPECT_EQ(ClaudeCode::timeLimit(config), 30 * 60);
    EXPECT_EQ(ClaudeCode::quickTimeLimit(config), 10 * 60);
    config.claudeTimeLimit = 90;
    config.claudeAskTimeLimit = 0; // not a limit
    EXPECT_EQ(ClaudeCode::timeLimit(config), 90);
    EXPECT_EQ(ClaudeCode::quickTimeLimit(config), 10 * 60);
}

} // namespace
