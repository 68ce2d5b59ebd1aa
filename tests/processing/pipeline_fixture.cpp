#include "pipeline_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "appstate/app_state.h"
#include "processing/pipeline_runner.h"
#include "support/test_home.h"

namespace {

QStringList recordedArguments(const QString& folder) {
    QStringList arguments;
    const int count = TestHome::readFile(folder + QStringLiteral("/argc")).toInt();
    for (int i = 0; i < count; ++i)
        arguments.append(
            QString::fromUtf8(TestHome::readFile(folder + QStringLiteral("/arg%1").arg(i))));
    return arguments;
}

const QByteArray recordArguments = R"sh(
mkdir -p "$out"
i=0
for a in "$@"; do printf '%s' "$a" >"$out/arg$i"; i=$((i+1)); done
printf '%s' "$i" >"$out/argc"
)sh";

} // namespace

namespace PipelineFixture {

QString resourceFolder() {
    return QFileInfo(QStringLiteral(VESSAMOOR_APP_BINARY)).absolutePath();
}

void installClaudeRunning(const QByteArray& action) {
    TestHome::writeExecutable(QStringLiteral(".local/bin/claude"),
        "#!/bin/bash\nout=\"$HOME/claude-run\"" + recordArguments + R"sh(
printf '%s' "$TWF_PROMPT" >"$out/prompt"
printf '%s' "$TWF_DIR" >"$out/dir"
printf '%s' "${TWF_MODEL-unset}" >"$out/model"
pwd >"$out/pwd"
echo run >>"$out/runs"
)sh" + action);
}

void installClaude(const QByteArray& answer, int exitCode) {
    TestHome::writeFile(QStringLiteral("claude-answer"), answer);
    installClaudeRunning("echo \"Oto wynik analizy:\"\ncat \"$HOME/claude-answer\"\nexit "
        + QByteArray::number(exitCode) + '\n');
}

QStringList claudeArguments() {
    return recordedArguments(QStringLiteral("claude-run"));
}

QString claudeRecord(const QString& name) {
    return QString::fromUtf8(TestHome::readFile(QStringLiteral("claude-run/") + name));
}

int claudeRuns() {
    return claudeRecord(QStringLiteral("runs")).count(u'\n');
}

void installWhisper() {
    TestHome::writeExecutable(QStringLiteral("bin/whisper-cli"),
        "#!/bin/bash\nout=\"$HOME/whisper-run\"" + recordArguments + R"sh(
while [ $# -gt 0 ]; do
    case "$1" in
    -f) wav=$2; shift ;;
    -of) base=$2; shift ;;
    esac
    shift
done
[ "$(head -c 4 "$wav")" = RIFF ] || { echo "not a WAV file" >&2; exit 1; }
printf '1\r\n00:00:00,000 --> 00:00:02,500\r\n Dzień dobry.\r\n\r\n2\r\n00:01:05,000 --> 00:01:07,000\r\n Witam.\r\n\r\n' >"$base.srt"
printf '{"result": {"language": "pl"}}' >"$base.json"
)sh");
    qputenv("PATH",
        (TestHome::path() + QStringLiteral("/bin:") + qEnvironmentVariable("PATH")).toUtf8());
}

QStringList whisperArguments() {
    return recordedArguments(QStringLiteral("whisper-run"));
}

QString installModel() {
    return TestHome::writeFile(QStringLiteral("models/ggml-test.bin"), "model");
}

bool writeAudio(const QString& itemDir, const QString& name, const QString& source) {
    return QProcess::execute(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                   QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:a"),
                   QStringLiteral("aac"), itemDir + u'/' + name})
        == 0;
}

bool processToEnd(AppState& state, const ItemFolder& item, bool analyze) {
    state.process(item, analyze);
    return QTest::qWaitFor([&] { return state.pipelineRunner().runningIds().isEmpty(); }, 60000);
}

QStringList listing(const QString& itemDir) {
    QStringList names;
    QDirIterator it(itemDir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
        QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const auto relative = QDir(itemDir).relativeFilePath(it.filePath());
        names.append(it.fileInfo().isDir() ? relative + u'/' : relative);
    }
    names.sort();
    return names;
}

} // namespace PipelineFixture
