/*
 * Launches the built application binary for tests. runApp runs it to its end under a nested event
 * loop, which quits on the process's end, on a start error or on a timeout. RunningApp starts the
 * binary and leaves it running, for the test to signal and then wait on.
 */
#include "support/app_process.h"

#include <QEventLoop>
#include <QTimer>

AppRun runApp(const QStringList& arguments, const QStringList& removed, int timeoutMs) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto& name : removed)
        environment.remove(name);
    process.setProcessEnvironment(environment);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    // If the timeout fires first, the process is still running; it is then killed and a default
    // AppRun, with exit code -1 and empty output, is returned.
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    process.start(QStringLiteral(VESSAMOOR_APP_BINARY), arguments);
    loop.exec();
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // A crash gives -1 instead of an exit code that carries no meaning.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
        process.readAllStandardOutput(), process.readAllStandardError()};
}

RunningApp::RunningApp(const QList<std::pair<QString, QString>>& variables) {
    auto environment = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : variables)
        environment.insert(name, value);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(VESSAMOOR_APP_BINARY), {});
}

void RunningApp::signal(int number) {
    ::kill(pid_t(process.processId()), number);
}

testing::AssertionResult RunningApp::ended() {
    // waitForFinished also returns false for a process that had already ended before the call, so
    // only a process still running fails here.
    if (!process.waitForFinished(60000) && process.state() != QProcess::NotRunning)
        return testing::AssertionFailure() << "still running after a minute";
    if (process.exitStatus() != QProcess::NormalExit)
        return testing::AssertionFailure() << "ended by a signal";
    return testing::AssertionSuccess();
}
