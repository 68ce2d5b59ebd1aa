#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "pipeline_fixture.h"
#include "processing/claude_code.h"
#include "support/test_home.h"

using namespace PipelineFixture;

namespace {

void installStandIn() {
    installClaudeRunning("echo \" odpowiedź \"\n");
}

TEST(ClaudeCodeCommand, OneFixedCommandTextWithEverythingElseInTheEnvironment) {
    const auto command = ClaudeCode::command({QStringLiteral("Pytanie"), ClaudeCode::askOptions,
        {{QStringLiteral("TWF_DIR"), QStringLiteral("/x")}}, QStringLiteral("/x"), QString()});
    ASSERT_TRUE(command);
    EXPECT_EQ(command->program, u"/bin/bash");
    EXPECT_EQ(command->arguments,
        QStringList({QStringLiteral("-lc"),
            QStringLiteral("export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:$PATH\"; "
                           "exec claude -p \"$TWF_PROMPT\" --allowedTools Read Glob "
                           "Grep --add-dir \"$TWF_DIR\" --permission-mode default")}));
    EXPECT_EQ(command->environment.value(QStringLiteral("TWF_PROMPT")), u"Pytanie");
    EXPECT_EQ(command->environment.value(QStringLiteral("TWF_DIR")), u"/x");
    EXPECT_FALSE(command->environment.contains(QStringLiteral("TWF_MODEL")))
        << "an empty model adds nothing";
    EXPECT_TRUE(command->environment.contains(QStringLiteral("HOME")));
    EXPECT_EQ(command->workingDirectory, u"/x");
}

TEST(ClaudeCodeCommand, RunsTheStandInWithHostileTextsAsPlainArguments) {
    installStandIn();
    const auto dir = TestHome::path() + QStringLiteral("/item \"$(touch pwned)\"");
    QDir().mkpath(dir);
    const auto prompt = QStringLiteral("Przetłumacz \"; touch pwned; echo `id` $HOME\\");
    const auto model = QStringLiteral("opus\"; touch pwned; \"");
    const auto command = ClaudeCode::command(
        {prompt, ClaudeCode::translateOptions, {{QStringLiteral("TWF_DIR"), dir}}, dir, model});
    ASSERT_TRUE(command);

    QProcess process;
    ClaudeCode::apply(*command, process);
    process.start();
    ASSERT_TRUE(process.waitForFinished(20000)) << process.errorString().toStdString();
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), "odpowiedź");

    EXPECT_EQ(claudeArguments(),
        QStringList({QStringLiteral("-p"), prompt, QStringLiteral("--allowedTools"),
            QStringLiteral("Read"), QStringLiteral("Write"), QStringLiteral("--add-dir"), dir,
            QStringLiteral("--permission-mode"), QStringLiteral("acceptEdits"),
            QStringLiteral("--model"), model}));
    EXPECT_EQ(claudeRecord("prompt"), prompt);
    EXPECT_EQ(claudeRecord("dir"), dir);
    EXPECT_EQ(claudeRecord("model"), model);
    EXPECT_EQ(claudeRecord("pwd").trimmed(), dir);
    EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/pwned")));
    EXPECT_FALSE(QFile::exists(TestHome::path() + QStringLiteral("/pwned")));
}

TEST(ClaudeCodeCommand, PromptBeyondOneEnvironmentStringIsRefusedUpFront) {
    installStandIn();
    // "TWF_PROMPT=" (11 bytes), the text and the closing NUL make one 128 KiB string at most.
    const auto largest = QString(131060, u'a');
    const auto tooLarge = QString(131059, u'a') + QStringLiteral("ą");
    EXPECT_EQ(
        ClaudeCode::command({tooLarge, ClaudeCode::askOptions, {}, TestHome::path(), {}}).error(),
        ClaudeCode::CommandError::promptTooLarge);

    const auto command
        = ClaudeCode::command({largest, ClaudeCode::askOptions, {}, TestHome::path(), {}});
    ASSERT_TRUE(command);
    QProcess process;
    ClaudeCode::apply(*command, process);
    process.start();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(claudeRecord("prompt").size(), largest.size()) << "the largest prompt starts";
}

} // namespace
