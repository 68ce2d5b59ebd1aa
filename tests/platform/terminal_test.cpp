/*
 * Checks which terminal and which arguments Terminal::launchFor picks for a script as programs
 * appear in a PATH holding only the test's bin folder. Traced through the steps,
 * x-terminal-emulator wins over gnome-terminal, gnome-terminal over kitty, and kitty over xterm,
 * while a file without the executable bit is passed over.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/terminal.h"
#include "support/test_home.h"

namespace {

TEST(Terminal, TheSystemsChoiceComesFirstThenTheUsualTerminals) {
    const auto bin = QDir(TestHome::path()).filePath("bin");
    const auto saved = qgetenv("PATH");
    // PATH holds only this folder, so no terminal installed on the machine can be found; the old
    // value is put back at the end.
    qputenv("PATH", bin.toUtf8());
    const auto install = [&](const char* name, bool runnable = true) {
        const auto path = QString("bin/") + name;
        return runnable ? TestHome::writeExecutable(path, "#!/bin/sh\n")
                        : TestHome::writeFile(path, "#!/bin/sh\n");
    };
    const QString script = "/x/wdroz.command";
    using Launch = Terminal::Launch;

    // With nothing installed, launchFor gives no launch and run reports noTerminal.
    EXPECT_EQ(Terminal::launchFor(script), std::nullopt);
    EXPECT_EQ(Terminal::run(script), std::unexpected(Terminal::Error::noTerminal));

    const auto xterm = install("xterm");
    // Each terminal takes the script in its own form: xterm and x-terminal-emulator after -e,
    // gnome-terminal after --, and kitty with no flag.
    EXPECT_EQ(Terminal::launchFor(script), (Launch{xterm, {"-e", script}}));
    // Present but not runnable, so xterm is still chosen.
    install("gnome-terminal", false);
    EXPECT_EQ(Terminal::launchFor(script), (Launch{xterm, {"-e", script}}));
    const auto kitty = install("kitty");
    EXPECT_EQ(Terminal::launchFor(script), (Launch{kitty, {script}}));
    const auto gnome = install("gnome-terminal");
    EXPECT_EQ(Terminal::launchFor(script), (Launch{gnome, {"--", script}}));
    const auto system = install("x-terminal-emulator");
    EXPECT_EQ(Terminal::launchFor(script), (Launch{system, {"-e", script}}));
    qputenv("PATH", saved);
}

} // namespace
