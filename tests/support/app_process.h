#pragma once

#include <csignal>
#include <utility>

#include <gtest/gtest.h>

#include <QList>
#include <QProcess>
#include <QStringList>

// Runs the application binary with these arguments and the test's environment (minus what
// `removed` names), turning the event loop meanwhile so that servers in the test can answer.
struct AppRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

AppRun runApp(const QStringList& arguments, const QStringList& removed = {}, int timeoutMs = 30000);

// The application as the user starts it, with the test's environment and these variables, left
// running while the test drives it.
struct RunningApp {
    explicit RunningApp(const QList<std::pair<QString, QString>>& variables);

    // A logout or shutdown quits it as Ctrl+Q does.
    void terminate() { signal(SIGTERM); }
    void signal(int number);

    // It has ended of itself (not by a signal), whether just now or before the wait began.
    testing::AssertionResult ended();

    QProcess process;
};
