#pragma once

#include <expected>
#include <optional>

#include <QString>
#include <QStringList>

// Running an executable script in a terminal window: what opening a ".command" file does on
// the system this app was designed for. The terminal is started with an argument list, never
// through a shell command line.
namespace Terminal {

struct Launch {
    QString program; // full path of the terminal emulator
    QStringList arguments; // ending with the script
    bool operator==(const Launch&) const = default;
};

// How the first terminal emulator found on PATH runs `script`: x-terminal-emulator (the
// system's choice), then the usual desktop terminals, then xterm. Absent when none is there.
std::optional<Launch> launchFor(const QString& script);

enum class Error { noTerminal, cannotStart };

// Opens a terminal window running the script in its own folder; the terminal lives on after
// this process.
std::expected<void, Error> run(const QString& script);

} // namespace Terminal
