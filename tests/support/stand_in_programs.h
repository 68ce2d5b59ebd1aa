#pragma once

#include <functional>

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

// Stand-ins for the programs the application starts, written into the temporary home.
namespace StandInPrograms {

// The folder the build installs the processing script and its prompts into, beside the
// application binary: the application's resource folder.
QString resourceFolder();

// A resource folder of the home, "app", for the state to use instead of the build's: its
// processing script is `script`; the one written by default marks the item done at once.
extern const QByteArray finishingScript;
QString standInResources(const QByteArray& script = finishingScript);
// Copies the build's e-mail header extractor into standInResources(), or writes `script` there.
void installExtractor();
void installExtractor(const QByteArray& script);

// Bash lines that save the script's arguments under "$out" (set before them) as "argc" and
// "arg0", "arg1", …; recordedArguments reads them back from that folder of the home.
extern const QByteArray recordArguments;
QStringList recordedArguments(const QString& folder);

// Where the stand-ins of Claude Code are put unless told otherwise, relative to the home.
inline const QString claudePlace = QStringLiteral(".local/bin/claude");

// A stand-in Claude Code at `place` in the home: it records its arguments and, as the files
// "prompt", "dir", "model" ("unset" without TWF_MODEL), "pwd" and "self", its prompt (read from
// standard input), folder, model, working folder and own path under ~/claude-run, adds a line
// to "runs", then runs the bash lines `then`, which find the prompt in "$prompt".
void installClaudeRunning(const QByteArray& then, const QString& place = claudePlace);
// The same, answering with `answer` on standard output (with a line of chatter before it) and
// ending with `exitCode`.
void installClaude(const QByteArray& answer, int exitCode = 0, const QString& place = claudePlace);
// A stand-in Claude Code that starts a helper which ignores SIGTERM (as a tool's helper may) and
// waits for it, ending itself on SIGTERM. A SIGTERM before the helper has made itself known may
// leave none: see awaitStubbornHelper.
void installClaudeWithStubbornHelper();
// Waits, without turning the event loop, until a stand-in's helper in a group other than `before`
// ignores SIGTERM, and returns that group (0 if none came within a minute). A time limit counted
// on the event loop cannot run out meanwhile, however slowly the stand-in starts.
pid_t awaitStubbornHelper(pid_t before = 0);
// For a time limit counted outside the test's event loop: installs that stand-in and calls `run`
// with a limit of 1 s, then 2, 4, … s, until the stand-in's helper was there when the limit
// ended the tool (a start-up slower than the limit leaves nothing to check). Returns the helper's
// group, 0 if not even 32 s was enough.
pid_t runPastTheLimitWithStubbornHelper(const std::function<void(int seconds)>& run);
// A stand-in Claude Code that answers and ends at once, leaving behind a helper it started that
// ignores SIGTERM.
void installClaudeLeavingStubbornHelper();
// Whether the helper of either stand-in has ended (a zombie that no one reaps has ended too).
bool stubbornHelperEnded();
// The process group of the last such stand-in to have started its helper (the stand-in leads
// it); 0 before one has.
pid_t stubbornGroup();
QStringList claudeArguments();
QString claudeRecord(const QString& name);
// How many times the stand-in has started.
int claudeRuns();

} // namespace StandInPrograms
