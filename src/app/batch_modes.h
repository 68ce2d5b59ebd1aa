#pragma once

#include <optional>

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

// A list in the standard array form: ["a", "b"], quotes and backslashes escaped; [] when empty.
QString listText(const QStringList& items);

// The "--micprobe" line: "MIC:", the processes recording audio input, "CALL:", the calls
// among them.
QString micProbeLine(const QStringList& micUsers, const QStringList& calls);

// Runs the mode the arguments ask for inside a QCoreApplication (no display needed) and gives
// the process's exit status; absent when no mode applies.
std::optional<int> run(int& argc, char** argv);

} // namespace BatchModes
