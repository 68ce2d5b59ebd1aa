#include "support/stand_in_programs.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "library/file_io.h"

#include "support/test_home.h"

namespace StandInPrograms {

// Each argument goes into its own file with no trailing newline, so arguments containing spaces or
// newlines read back unchanged; the count is written last.
const QByteArray recordArguments = R"sh(
mkdir -p "$out"
i=0
for a in "$@"; do printf '%s' "$a" >"$out/arg$i"; i=$((i+1)); done
printf '%s' "$i" >"$out/argc"
)sh";

QString resourceFolder() {
    return QFileInfo(QStringLiteral(VESSAMOOR_APP_BINARY)).absolutePath();
}

const QByteArray finishingScript = "printf done >\"$1/status\"\n";

// Only the processing script is written; the returned "app" folder of the home is meant to be set
// as the state's resource path.
QString standInResources(const QByteArray& script) {
    TestHome::writeFile(QStringLiteral("app/pipeline/process.sh"), script);
    return TestHome::path() + QStringLiteral("/app");
}

void installExtractor() {
    const auto built
        = FileIO::readBytes(resourceFolder() + QStringLiteral("/pipeline/extract_email.py"));
    // A failing ASSERT returns only from this function, so callers have to check HasFatalFailure
    // themselves.
    ASSERT_TRUE(built) << "the build installs the extractor";
    installExtractor(*built);
}

void installExtractor(const QByteArray& script) {
    TestHome::writeFile(QStringLiteral("app/pipeline/extract_email.py"), script);
}

QStringList recordedArguments(const QString& folder) {
    QStringList arguments;
    // A count that does not parse as a number gives 0, and so an empty list.
    const int count = TestHome::readFile(folder + QStringLiteral("/argc")).toInt();
    for (int i = 0; i < count; ++i)
        arguments.append(
            QString::fromUtf8(TestHome::readFile(folder + QStringLiteral("/arg%1").arg(i))));
    return arguments;
}

void installClaudeRunning(const QByteArray& then, const QString& place) {
    // The first line sets $out before recordArguments uses it, and `then` is appended last so that
    // it can read $prompt.
    TestHome::writeExecutable(
        place, "#!/bin/bash\nout=\"$HOME/claude-run\"" + recordArguments + R"sh(
# Its own copy first: runs at the same time share the recorded files.
cat >"$out/prompt.$$"
prompt=$(<"$out/prompt.$$")
mv -f "$out/prompt.$$" "$out/prompt"
printf '%s' "$TWF_DIR" >"$out/dir"
printf '%s' "${TWF_MODEL-unset}" >"$out/model"
pwd >"$out/pwd"
printf '%s' "$0" >"$out/self"
echo run >>"$out/runs"
)sh" + then);
}

void installClaude(const QByteArray& answer, int exitCode, const QString& place) {
    TestHome::writeFile(QStringLiteral("claude-answer"), answer);
    // The exit code is appended as a number, e.g. 3 gives the line "exit 3".
    installClaudeRunning("echo \"Oto wynik analizy:\"\ncat \"$HOME/claude-answer\"\nexit "
            + QByteArray::number(exitCode) + '\n',
        place);
}

void installClaudeWithStubbornHelper() {
    QFile::remove(TestHome::path() + QStringLiteral("/stubborn.pid"));
    QFile::remove(TestHome::path() + QStringLiteral("/stubborn.group"));
    // The helper makes itself known only once it ignores SIGTERM, its group last; the tool never
    // ignores it, so a SIGTERM ends the tool at once whenever it comes.
    TestHome::writeExecutable(claudePlace, R"sh(#!/bin/bash
(
    trap '' TERM
    echo $BASHPID >"$HOME/stubborn.pid"
    echo $$ >"$HOME/stubborn.group"
    exec sleep 600
) &
wait
)sh");
}

pid_t awaitStubbornHelper(pid_t before) {
    const QDeadlineTimer deadline(std::chrono::minutes(1));
    for (;;) {
        const auto group = stubbornGroup();
        if (group > 0 && group != before)
            return group;
        if (deadline.hasExpired())
            return 0;
        QThread::msleep(10);
    }
}

pid_t runPastTheLimitWithStubbornHelper(const std::function<void(int seconds)>& run) {
    // The limits tried are 1, 2, 4, 8, 16 and 32 seconds, so there are at most six attempts.
    for (int limit = 1; limit <= 32; limit *= 2) {
        installClaudeWithStubbornHelper();
        run(limit);
        // A fatal failure inside `run` ends the search at once instead of retrying with a longer
        // limit.
        if (::testing::Test::HasFatalFailure())
            return 0;
        // The group file is written only once the helper ignores SIGTERM, so a positive group
        // means the helper was running when the limit ended the tool.
        if (const auto group = stubbornGroup(); group > 0)
            return group;
    }
    return 0;
}

void installClaudeLeavingStubbornHelper() {
    QFile::remove(TestHome::path() + QStringLiteral("/stubborn.pid"));
    QFile::remove(TestHome::path() + QStringLiteral("/stubborn.group"));
    // An ignored signal stays ignored in what the helper runs.
    TestHome::writeExecutable(claudePlace, R"sh(#!/bin/bash
(trap '' TERM; exec sleep 600) &
echo $$ >"$HOME/stubborn.group"
echo $! >"$HOME/stubborn.pid"
echo "Odpowiedź."
)sh");
}

bool stubbornHelperEnded() {
    const auto pid = TestHome::readFile(QStringLiteral("stubborn.pid")).trimmed();
    // When no pid has been recorded yet, the helper does not count as ended.
    if (pid.isEmpty())
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    // A process with no /proc entry is gone, so it counts as ended.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // The state follows the program name, which is in parentheses.
    const auto line = stat.readAll();
    // For a line such as "1234 (sleep) S …" the state is the character two places after the last
    // ')', here "S"; searching from the end copes with a ')' inside the name.
    const auto state = line.mid(line.lastIndexOf(')') + 2, 1);
    // Z is a zombie and X is dead; any other state means the process still exists.
    return state == "Z" || state == "X";
}

pid_t stubbornGroup() {
    // Text that is not a number, such as an empty file, gives 0.
    return pid_t(TestHome::readFile(QStringLiteral("stubborn.group")).trimmed().toInt());
}

QStringList claudeArguments() {
    return recordedArguments(QStringLiteral("claude-run"));
}

QString claudeRecord(const QString& name) {
    return QString::fromUtf8(TestHome::readFile(QStringLiteral("claude-run/") + name));
}

int claudeRuns() {
    // The count is the number of newlines, one for each line a run appended to "runs".
    return claudeRecord(QStringLiteral("runs")).count(u'\n');
}

} // namespace StandInPrograms
