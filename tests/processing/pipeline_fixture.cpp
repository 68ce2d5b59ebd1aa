/*
 * Helpers for pipeline tests. They put on PATH a whisper-cli that records its arguments and writes
 * a fixed transcript, make a model file and short audio clips with ffmpeg, and run
 * AppState::process until the PipelineRunner has no running ids. listing gives a sorted view of an
 * item folder for comparison.
 */
#include "pipeline_fixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "appstate/app_state.h"
#include "processing/pipeline_runner.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

using StandInPrograms::recordArguments;
using StandInPrograms::recordedArguments;

namespace PipelineFixture {

void installWhisper() {
    // The script exits with 1 unless the -f file starts with RIFF, so the pipeline must hand it a
    // WAV. It writes a two-cue SRT with CRLF line ends and a JSON file, both at the -of base.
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
    // Prepended so this whisper-cli shadows any installed one while the rest of PATH still
    // resolves.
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
    // Encodes 2 s of the given lavfi source as AAC into the item folder. Returns true only if
    // ffmpeg exits with 0.
    return QProcess::execute(QStringLiteral("ffmpeg"),
               {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                   QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"), source,
                   QStringLiteral("-t"), QStringLiteral("2"), QStringLiteral("-c:a"),
                   QStringLiteral("aac"), itemDir + u'/' + name})
        == 0;
}

bool processToEnd(AppState& state, const ItemFolder& item, bool analyze) {
    state.process(item, analyze);
    // Waits up to 60 s for the runner to finish. Returns false on a timeout, so callers can assert
    // on it.
    return QTest::qWaitFor([&] { return state.pipelineRunner().runningIds().isEmpty(); }, 60000);
}

QStringList listing(const QString& itemDir) {
    QStringList names;
    // Hidden entries and subfolders are included, and folders get a trailing slash. Sorting
    // removes any dependence on iteration order.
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
