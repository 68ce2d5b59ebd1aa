/*
 * Finds a terminal emulator on PATH and starts it detached with the script as its last argument.
 * launchFor walks the candidates in their fixed order and takes the first whose executable is
 * found, adding the script after that candidate's own arguments. run builds on launchFor, telling
 * noTerminal (nothing found) apart from cannotStart (the launch itself failed), and starts the
 * terminal in the script's folder.
 */
#include "platform/terminal.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Terminal {

namespace {

struct Candidate {
    const char* name;
    QStringList before; // arguments that come before the script
};

// Each form takes the script as a program to run, not as a command text to parse.
const QList<Candidate>& candidates() {
    static const QList<Candidate> list{
        {"x-terminal-emulator", {QStringLiteral("-e")}},
        {"gnome-terminal", {QStringLiteral("--")}},
        {"konsole", {QStringLiteral("-e")}},
        {"xfce4-terminal", {QStringLiteral("-x")}},
        {"mate-terminal", {QStringLiteral("-x")}},
        {"kitty", {}},
        {"alacritty", {QStringLiteral("-e")}},
        {"foot", {}},
        {"wezterm", {QStringLiteral("start"), QStringLiteral("--")}},
        {"xterm", {QStringLiteral("-e")}},
    };
    return list;
}

} // namespace

std::optional<Launch> launchFor(const QString& script) {
    for (const auto& candidate : candidates()) {
        const auto program = QStandardPaths::findExecutable(QString::fromLatin1(candidate.name));
        if (!program.isEmpty())
            return Launch{program, candidate.before + QStringList{script}};
    }
    return std::nullopt;
}

std::expected<void, Error> run(const QString& script) {
    const auto launch = launchFor(script);
    if (!launch)
        return std::unexpected(Error::noTerminal);
    if (!QProcess::startDetached(
            launch->program, launch->arguments, QFileInfo(script).absolutePath()))
        return std::unexpected(Error::cannotStart);
    return {};
}

} // namespace Terminal
