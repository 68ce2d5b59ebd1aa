#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;
struct AppConfig;

// The Claude Code command-line tool: where it is found and the one form in which it runs.
// Nothing from outside is spliced into the command text: the prompt, the folders and the model
// travel in environment variables that the text quotes.
namespace ClaudeCode {

// The Claude Code executable by its absolute path, looked up afresh on every call: the first
// "claude" on PATH, else where Claude Code's installers put it on Linux: ~/.local/bin,
// ~/.claude/local, /usr/local/bin, the bin folder of npm's global prefix (NPM_CONFIG_PREFIX,
// the prefix of ~/.npmrc, ~/.npm-global) and of nvm's node versions, newest first. Absent when
// none is found. It only looks at files and the environment (it never runs npm), so the GUI
// thread may call it.
std::optional<QString> executable();

// Why a run could not start when executable() found nothing.
QString notFound();

// Options after the prompt, per feature. Folders are named by the variables they quote.
inline const QString askOptions = QStringLiteral(
    "--allowedTools Read Glob Grep --add-dir \"$TWF_DIR\" --permission-mode default");
inline const QString translateOptions = QStringLiteral(
    "--allowedTools Read Write --add-dir \"$TWF_DIR\" --permission-mode acceptEdits");
// A project state update reads the item and state folders and writes only its proposal file
// ("//" starts an absolute path in a rule; Read rules also bound Glob and Grep). Anything not
// allowed here is refused without asking.
inline const QString stateOptions = QStringLiteral(
    "--allowedTools \"Read(/$TWF_SESSIONS/**)\" \"Read(/$TWF_STATE/**)\" \"Edit(/$TWF_OUT)\" "
    "--add-dir \"$TWF_SESSIONS\" --add-dir \"$TWF_STATE\" --permission-mode dontAsk");

// How long a run may take before it is ended: an answer to a question or a translation is
// quick, an analysis or a state update reads many files.
// The configuration's "claudeTimeLimit" and "claudeAskTimeLimit" (seconds) replace them.
inline constexpr int defaultTimeLimit = 30 * 60; // seconds
inline constexpr int defaultQuickTimeLimit = 10 * 60;
// Seconds an analysis or a state update may take.
int timeLimit(const AppConfig& config);
// Seconds an answer or a translation may take.
int quickTimeLimit(const AppConfig& config);

struct Invocation {
    QString prompt;
    QString options; // one of the fixed option texts above
    QMap<QString, QString> folders; // environment variables the options quote, e.g. "TWF_DIR"
    QString workingDirectory;
    std::optional<QString> model; // the configuration's claudeModel
};

struct Command {
    QString executable; // the Claude Code it runs ("TWF_CLAUDE"); empty when none was found
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory;
    QByteArray input; // the prompt, given on standard input
};

// What the user is shown when the tool could not be started, with the reason.
QString cannotStart(const QString& reason);

// What a run was doing: the message of a run ended at its time limit says what was stopped.
enum class Work { processing, question, translation };

// What the user is shown when a run took longer than its limit and was ended.
QString timedOut(int seconds, Work work);

// "/bin/bash -lc '<PATH extended>; exec "$TWF_CLAUDE" -p <options> [--model "$TWF_MODEL"]'"
// with the application's environment plus "TWF_CLAUDE" (executable(), whose folder goes first
// on PATH: nvm keeps node beside it), the folders and "TWF_MODEL"; the prompt goes to standard
// input, which takes any length (an argument or environment string is capped at 128 KiB).
Command command(const Invocation& invocation);

// The command text's variable that names the executable; the processing script gets it too.
inline const QString executableVariable = QStringLiteral("TWF_CLAUDE");

// The value as one single-quoted shell word: every "'" inside becomes "'\\''".
QString shellQuoted(const QString& value);

// The executable script of the interactive hand-off: changes into the repository (or stops),
// puts the executable's folder first on PATH as above and runs it with the prompt as its one
// argument, without print mode, model or tool restrictions: the user approves its actions in
// the session itself.
QString interactiveScript(
    const QString& repository, const QString& prompt, const QString& executable);

// Sets the program, arguments, environment and working directory of a child not yet started.
void apply(const Command& command, QProcess& process);

// Where the tool's output goes: standard output collected for the caller (standard error
// discarded), both discarded, or both into a log file (the null device when `logFile` is empty).
struct Output {
    enum Kind { collect, discard, log };
    Output(Kind kind, QString logFile = {})
        : kind(kind)
        , logFile(std::move(logFile)) { }
    Kind kind;
    QString logFile;
};

// How a run ended: the tool's standard output (empty unless collected; the exit status is not
// looked at), or the text to show the user when the child could not start or ran too long.
using Finished = std::function<void(const std::expected<QByteArray, QString>& output)>;

// Whether a run still going when the application quits ends with it or is left to finish on
// its own. Either way, one that was ended at its time limit is finished off.
enum class AtQuit { end, runOn };

// Starts the command as an asynchronous child that belongs to no object, so it runs on when
// whoever started it is gone, and writes the prompt to its standard input. Collected output is
// read while the tool runs (a large answer never fills the pipe). A child still running after
// `timeLimit` seconds is ended together with every process it started (its process group):
// SIGTERM, then SIGKILL to what is left after a grace period. `done` is called once on the GUI
// thread, when the child has ended, could not start (also when no executable was found) or was
// ended, but never after endRunsForQuit(). A run that quitting ends calls `abandoned` instead,
// once nothing of it runs any more, to remove what it leaves half done.
void start(const Command& command, const Output& output, int timeLimit, Work work, AtQuit atQuit,
    Finished done, std::function<void()> abandoned = {});

// For the application's last moments, when its event loop has ended: ends every run that ends
// with it, finishes off those ended at their time limit, and ends what finished runs have left
// running (a helper a tool started and did not end), each with its whole process group
// (SIGTERM, and SIGKILL to what is left after the grace period). Returns once none of their
// processes runs any more, or after a bounded wait.
void endRunsForQuit();

} // namespace ClaudeCode
