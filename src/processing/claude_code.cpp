#include "processing/claude_code.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTimer>

#include "library/app_config.h"
#include "library/localization.h"

namespace {

const QString modelVariable = QStringLiteral("TWF_MODEL");
// How long an ended tool may take to go before it is killed.
constexpr int kTerminationGraceMs = 5000;

int configured(const std::optional<int>& seconds, int fallback) {
    return seconds && *seconds > 0 ? *seconds : fallback;
}

// SIGTERM to the whole group now and SIGKILL after the grace period, also when the tool itself
// has already gone (with its child object): what it started may ignore SIGTERM. The group's
// number stays taken while any of its processes lives, so the late SIGKILL reaches only them.
void endGroup(pid_t group) {
    ::kill(-group, SIGTERM);
    QTimer::singleShot(
        kTerminationGraceMs, QCoreApplication::instance(), [group] { ::kill(-group, SIGKILL); });
}

} // namespace

namespace ClaudeCode {

QStringList executablePaths() {
    const auto home = QDir::homePath();
    return {
        home + QStringLiteral("/.local/bin/claude"),
        QStringLiteral("/opt/homebrew/bin/claude"),
        QStringLiteral("/usr/local/bin/claude"),
        home + QStringLiteral("/.claude/local/claude"),
    };
}

int timeLimit(const AppConfig& config) {
    return configured(config.claudeTimeLimit, defaultTimeLimit);
}

int quickTimeLimit(const AppConfig& config) {
    return configured(config.claudeAskTimeLimit, defaultQuickTimeLimit);
}

QString cannotStart(const QString& reason) {
    return L(QStringLiteral("Nie udało się uruchomić Claude: {}"), {reason});
}

QString timedOut(int seconds, Work work) {
    // Whole minutes are said in minutes, any other limit in seconds.
    const auto limit = seconds >= 60 && seconds % 60 == 0
        ? L(QStringLiteral("{} min"), {QString::number(seconds / 60)})
        : L(QStringLiteral("{} s"), {QString::number(seconds)});
    switch (work) {
    case Work::question:
        return L(QStringLiteral("Claude Code nie skończył w ciągu {} i został zatrzymany; "
                                "pytanie przerwane."),
            {limit});
    case Work::translation:
        return L(QStringLiteral("Claude Code nie skończył w ciągu {} i został zatrzymany; "
                                "tłumaczenie przerwane."),
            {limit});
    case Work::processing:
        break;
    }
    return L(QStringLiteral("Claude Code nie skończył w ciągu {} i został zatrzymany; "
                            "przetwarzanie przerwane."),
        {limit});
}

Command command(const Invocation& invocation) {
    auto text = QStringLiteral("export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:$PATH\"; "
                               "exec claude -p ")
        + invocation.options;
    auto environment = QProcessEnvironment::systemEnvironment();
    for (auto it = invocation.folders.begin(); it != invocation.folders.end(); ++it)
        environment.insert(it.key(), it.value());
    if (invocation.model && !invocation.model->isEmpty()) {
        text += QStringLiteral(" --model \"$TWF_MODEL\"");
        environment.insert(modelVariable, *invocation.model);
    } else {
        environment.remove(modelVariable);
    }
    return Command{QStringLiteral("/bin/bash"), {QStringLiteral("-lc"), text}, environment,
        invocation.workingDirectory, invocation.prompt.toUtf8()};
}

QString shellQuoted(const QString& value) {
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString interactiveScript(const QString& repository, const QString& prompt) {
    return QStringLiteral("#!/bin/bash\ncd ") + shellQuoted(repository)
        + QStringLiteral(" || exit 1\nexport PATH=\"$HOME/.local/bin:/opt/homebrew/bin:$PATH\"\n"
                         "exec claude ")
        + shellQuoted(prompt) + u'\n';
}

void apply(const Command& command, QProcess& process) {
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setProcessEnvironment(command.environment);
    process.setWorkingDirectory(command.workingDirectory);
}

void start(const Command& command, const Output& output, int timeLimit, Work work, Finished done) {
    auto* child = new QProcess;
    apply(command, *child);
    switch (output.kind) {
    case Output::collect:
        child->setStandardErrorFile(QProcess::nullDevice());
        break;
    case Output::discard:
        child->setStandardOutputFile(QProcess::nullDevice());
        child->setStandardErrorFile(QProcess::nullDevice());
        break;
    case Output::log:
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->setStandardOutputFile(
            output.logFile.isEmpty() ? QProcess::nullDevice() : output.logFile, QIODevice::Append);
        break;
    }

    // Its own process group, so that ending it also ends whatever it has started.
    child->setChildProcessModifier([] { ::setpgid(0, 0); });
    auto* limit = new QTimer(child);
    limit->setSingleShot(true);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(limit, &QTimer::timeout, child, [child, ended] {
        *ended = true;
        endGroup(pid_t(child->processId()));
    });
    // Exactly one of the two fires: a child that failed to start never finishes.
    QObject::connect(child, &QProcess::finished, child,
        [child, done, ended, timeLimit, work, collect = output.kind == Output::collect] {
            child->deleteLater();
            if (*ended)
                done(std::unexpected(timedOut(timeLimit, work)));
            else
                done(collect ? child->readAllStandardOutput() : QByteArray());
        });
    QObject::connect(
        child, &QProcess::errorOccurred, child, [child, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            child->deleteLater();
            done(std::unexpected(cannotStart(child->errorString())));
        });
    QObject::connect(
        child, &QProcess::started, child, [child, limit, timeLimit, input = command.input] {
            limit->start(std::chrono::seconds(timeLimit));
            // The tool reads its prompt to the end of input; a tool that ends without reading it
            // all only closes the pipe.
            child->write(input);
            child->closeWriteChannel();
        });
    child->start();
}

} // namespace ClaudeCode
