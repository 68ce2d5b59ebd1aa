#pragma once

#include <expected>
#include <functional>
#include <optional>

#include <QByteArray>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class QProcess;

// The Claude Code command-line tool: where it is looked for and the one form in which it runs.
// Nothing from outside is spliced into the command text: the prompt, the folders and the model
// travel in environment variables that the text quotes.
namespace ClaudeCode {

// Where the executable is looked for, in order.
QStringList executablePaths();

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

// Linux takes one argument or environment string of at most 128 KiB (MAX_ARG_STRLEN).
inline constexpr qsizetype maxEnvironmentString = 128 * 1024;

struct Invocation {
    QString prompt;
    QString options; // one of the fixed option texts above
    QMap<QString, QString> folders; // environment variables the options quote, e.g. "TWF_DIR"
    QString workingDirectory;
    std::optional<QString> model; // the configuration's claudeModel
};

struct Command {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
    QString workingDirectory;
};

// Why no command line could be built; description() is the localised text.
struct CommandError {
    enum Code { promptTooLarge };
    Code code;

    CommandError(Code code)
        : code(code) { }
    QString description() const;
    bool operator==(const CommandError&) const = default;
};

// What the user is shown when the tool could not be started, with the reason.
QString cannotStart(const QString& reason);

// "/bin/bash -lc '<PATH extended>; exec claude -p "$TWF_PROMPT" <options> [--model "$TWF_MODEL"]'"
// with the application's environment plus "TWF_PROMPT", the folders and "TWF_MODEL".
std::expected<Command, CommandError> command(const Invocation& invocation);

// The value as one single-quoted shell word: every "'" inside becomes "'\\''".
QString shellQuoted(const QString& value);

// The executable script of the interactive hand-off: changes into the repository (or stops),
// extends PATH as above and runs claude with the prompt as its one argument, without print
// mode, model or tool restrictions: the user approves its actions in the session itself.
QString interactiveScript(const QString& repository, const QString& prompt);

// Sets the program, arguments, environment and working directory of a child not yet started.
void apply(const Command& command, QProcess& process);

// How a run ended: the tool's standard output (empty unless collected; the exit status is not
// looked at), or the system's reason why the child could not start.
using Finished = std::function<void(const std::expected<QByteArray, QString>& output)>;

// Starts the command as an asynchronous child that belongs to no object, so it runs on when
// whoever started it is gone. Standard error is discarded; standard output is collected while
// the tool runs (a large answer never fills the pipe) when `collectOutput`, else discarded.
// `done` is called once on the GUI thread, when the child has ended or could not start.
void start(const Command& command, bool collectOutput, Finished done);

} // namespace ClaudeCode
