#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "library/item_folder.h"
#include "support/stand_in_programs.h"

class AppState;

// Runs the shipped processing script against stand-ins for its outside tools, all inside the
// temporary home.
namespace PipelineFixture {

// The resource folder and the Claude Code stand-in, as the processing tests use them.
using StandInPrograms::claudeArguments;
using StandInPrograms::claudeRecord;
using StandInPrograms::claudeRuns;
using StandInPrograms::installClaude;
using StandInPrograms::installClaudeRunning;
using StandInPrograms::installClaudeWithStubbornHelper;
using StandInPrograms::resourceFolder;
using StandInPrograms::runPastTheLimitWithStubbornHelper;
using StandInPrograms::stubbornHelperEnded;

// A stand-in whisper-cli in ~/bin (put first on PATH) that checks it got a WAV file and writes
// a known two-cue SRT with CRLF line ends and a JSON report naming the language "pl".
void installWhisper();
QStringList whisperArguments();

// A configured model file at ~/models/ggml-test.bin ("~/models/ggml-test.bin" in the
// configuration, to be written by the caller).
QString installModel();

// At most two seconds of the lavfi source `source` (one second of tone by default) as the
// item's file `name`.
bool writeAudio(const QString& itemDir, const QString& name = QStringLiteral("audio.m4a"),
    const QString& source = QStringLiteral("sine=frequency=440:duration=1"));

// process() on the folder and waits until its script has ended.
bool processToEnd(AppState& state, const ItemFolder& item, bool analyze);

// The item folder's file names, sorted, subfolders included as "name/".
QStringList listing(const QString& itemDir);

} // namespace PipelineFixture
