#pragma once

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
