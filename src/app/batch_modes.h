#pragma once

#include <optional>
#include <variant>

#include <QString>
#include <QStringList>

// The command-line modes that do one job without any window and end the process.
namespace BatchModes {

struct Analyze {
    QString dir;
    QString promptFile;
    QString outFile;
    bool operator==(const Analyze&) const = default;
};

// The first "--analyze" followed by at least three arguments; absent otherwise (a later
// "--analyze" is not looked at). `arguments` starts with the program path.
std::optional<Analyze> analyze(const QStringList& arguments);

// The folder after the first "--speakers"; absent when that switch is missing or last.
std::optional<QString> speakers(const QStringList& arguments);

struct AITest {
    bool operator==(const AITest&) const = default;
};
struct MicProbe {
    bool operator==(const MicProbe&) const = default;
};
struct WriteSpeakers {
    QString dir;
    bool operator==(const WriteSpeakers&) const = default;
};
using Mode = std::variant<Analyze, AITest, MicProbe, WriteSpeakers>;

// The one mode the arguments ask for, tried as "--analyze", "--aitest", "--micprobe",
// "--speakers": the first that applies wins. Absent: the windows start.
std::optional<Mode> select(const QStringList& arguments);

// The process status for an analysis that returned `status`: itself when it fits 0–255, else 1
// (an exit status keeps only the low byte, which could turn a failure into success).
int analyzeExitStatus(int status);

// The self-test's translation line: the JSON array of strings in the answer, else the one
// element "(błąd) " and the whole answer.
QString translationLine(const QString& answer);

// Writes the line and a line feed to standard output at once (scripts read it as it comes).
void printLine(const QString& line);

// A list in the standard array form: ["a", "b"], quotes and backslashes escaped; [] when empty.
QString listText(const QStringList& items);

// The "--micprobe" line: "MIC:", the processes recording audio input, "CALL:", the calls
// among them.
QString micProbeLine(const QStringList& micUsers, const QStringList& calls);

// Runs the mode the arguments ask for inside a QCoreApplication (no display needed) and gives
// the process's exit status; absent when no mode applies.
std::optional<int> run(int& argc, char** argv);

} // namespace BatchModes
