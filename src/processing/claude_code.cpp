#include "processing/claude_code.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <memory>

#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <QTimer>

#include "library/app_config.h"
#include "library/localization.h"
#include "platform/process_group.h"

namespace {

const QString modelVariable = QStringLiteral("TWF_MODEL");
// How long an ended tool may take to go before it is killed.
constexpr int kTerminationGraceMs = 5000;
// How long killed processes may take to go as the application quits: one in uninterruptible
// sleep goes only when its device answers.
constexpr int kKillWaitMs = 2000;

int configured(const std::optional<int>& seconds, int fallback) {
    return seconds && *seconds > 0 ? *seconds : fallback;
}

// How often the groups that finished tools left running are looked at.
constexpr int kLeftCheckMs = 5000;

// The process groups of the runs, each numbered by its tool's process id: those whose tool runs,
// those ended at their limit until their SIGKILL, and those whose tool finished but left
// something running, until it goes. A group's number stays taken while any of its processes
// lives, so a signal to it reaches only them.
struct Run {
    QPointer<QProcess> tool;
    ClaudeCode::AtQuit atQuit;
    std::function<void()> abandoned;
};
struct Groups {
    QHash<pid_t, Run> running;
    QSet<pid_t> ending;
    QSet<pid_t> left;
};

Groups& groups() {
    static Groups shared;
    return shared;
}

// Forgets the left groups as soon as they have gone on their own: their number is free for
// another group then.
void watchLeftGroups() {
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setInterval(kLeftCheckMs);
        QObject::connect(timer, &QTimer::timeout, [] {
            auto& left = groups().left;
            left.removeIf([](pid_t group) { return !ProcessGroup::isRunning(group); });
            if (left.isEmpty())
                timer->stop();
        });
    }
    if (!timer->isActive())
        timer->start();
}

// A finished tool's group, while something the tool started still runs in it: ended at quit.
void keepIfLeftRunning(pid_t group) {
    if (groups().ending.contains(group) || !ProcessGroup::isRunning(group))
        return;
    groups().left.insert(group);
    watchLeftGroups();
}

// SIGTERM to the whole group now and SIGKILL after the grace period, also when the tool itself
// has already gone (with its child object): what it started may ignore SIGTERM.
void endGroup(pid_t group) {
    ::kill(-group, SIGTERM);
    groups().ending.insert(group);
    QTimer::singleShot(kTerminationGraceMs, QCoreApplication::instance(), [group] {
        // Quitting may have finished it off already.
        if (groups().ending.remove(group))
            ::kill(-group, SIGKILL);
    });
}

// Waits until nothing of the groups runs, reaping the tools (an ended child not yet reaped is
// still its group's), or until the deadline. Returns what still runs.
QHash<pid_t, QPointer<QProcess>> waitUntilGone(
    QHash<pid_t, QPointer<QProcess>> left, const QDeadlineTimer& deadline) {
    for (;;) {
        for (auto it = left.begin(); it != left.end();) {
            const auto& tool = it.value();
            if (tool)
                tool->waitForFinished(0);
            const bool gone = (!tool || tool->state() == QProcess::NotRunning)
                && !ProcessGroup::isRunning(it.key());
            it = gone ? left.erase(it) : std::next(it);
        }
        if (left.isEmpty() || deadline.hasExpired())
            return left;
        QThread::msleep(20);
    }
}

} // namespace

namespace ClaudeCode {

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
    // After the login shell's profile, which may set PATH anew.
    auto text = QStringLiteral("export PATH=\"${TWF_CLAUDE%/*}:$PATH\"; exec \"$TWF_CLAUDE\" -p ")
        + invocation.options;
    const auto tool = executable().value_or(QString());
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(executableVariable, tool);
    for (auto it = invocation.folders.begin(); it != invocation.folders.end(); ++it)
        environment.insert(it.key(), it.value());
    if (invocation.model && !invocation.model->isEmpty()) {
        text += QStringLiteral(" --model \"$TWF_MODEL\"");
        environment.insert(modelVariable, *invocation.model);
    } else {
        environment.remove(modelVariable);
    }
    return Command{tool, QStringLiteral("/bin/bash"), {QStringLiteral("-lc"), text}, environment,
        invocation.workingDirectory, invocation.prompt.toUtf8()};
}

QString shellQuoted(const QString& value) {
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
}

QString interactiveScript(
    const QString& repository, const QString& prompt, const QString& executable) {
    return QStringLiteral("#!/bin/bash\ncd ") + shellQuoted(repository)
        + QStringLiteral(" || exit 1\nexport PATH=") + shellQuoted(QFileInfo(executable).path())
        + QStringLiteral(":\"$PATH\"\nexec ") + shellQuoted(executable) + u' ' + shellQuoted(prompt)
        + u'\n';
}

void apply(const Command& command, QProcess& process) {
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setProcessEnvironment(command.environment);
    process.setWorkingDirectory(command.workingDirectory);
}

void start(const Command& command, const Output& output, int timeLimit, Work work, AtQuit atQuit,
    Finished done, std::function<void()> abandoned) {
    if (command.executable.isEmpty()) {
        // Told from the event loop, as a child that cannot start is.
        QTimer::singleShot(0, QCoreApplication::instance(),
            [done] { done(std::unexpected(cannotStart(notFound()))); });
        return;
    }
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
    auto group = std::make_shared<pid_t>(0);
    auto ended = std::make_shared<bool>(false);
    QObject::connect(limit, &QTimer::timeout, child, [group, ended] {
        // A run that quitting has ended is no longer listed.
        if (!groups().running.contains(*group))
            return;
        *ended = true;
        endGroup(*group);
    });
    // Exactly one of the two fires: a child that failed to start never finishes.
    QObject::connect(child, &QProcess::finished, child,
        [child, limit, group, done, ended, timeLimit, work,
            collect = output.kind == Output::collect] {
            limit->stop();
            groups().running.remove(*group);
            keepIfLeftRunning(*group);
            child->deleteLater();
            if (*ended)
                done(std::unexpected(timedOut(timeLimit, work)));
            else
                done(collect ? child->readAllStandardOutput() : QByteArray());
        });
    QObject::connect(
        child, &QProcess::errorOccurred, child, [child, group, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            groups().running.remove(*group);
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
    // Known as soon as the child is forked, before it has started the tool.
    *group = pid_t(child->processId());
    if (*group > 0)
        groups().running.insert(*group, {child, atQuit, std::move(abandoned)});
}

void endRunsForQuit() {
    auto& [running, ending, leftRunning] = groups();
    QHash<pid_t, QPointer<QProcess>> left;
    QList<QPointer<QProcess>> tools;
    QList<std::function<void()>> cleanUps;
    for (auto it = running.begin(); it != running.end();) {
        if (it->atQuit != AtQuit::end) {
            ++it;
            continue;
        }
        // Its caller hears nothing more.
        if (it->tool)
            it->tool->disconnect();
        ::kill(-it.key(), SIGTERM);
        left.insert(it.key(), it->tool);
        tools.append(it->tool);
        if (it->abandoned)
            cleanUps.append(it->abandoned);
        it = running.erase(it);
    }
    for (const auto group : std::as_const(ending))
        left.insert(group, nullptr);
    ending.clear();
    for (const auto group : std::as_const(leftRunning)) {
        if (ProcessGroup::isRunning(group)) {
            ::kill(-group, SIGTERM);
            left.insert(group, nullptr);
        }
    }
    leftRunning.clear();

    left = waitUntilGone(left, QDeadlineTimer(kTerminationGraceMs));
    for (auto it = left.cbegin(); it != left.cend(); ++it) {
        ::kill(-it.key(), SIGKILL);
        // Forked but not yet in its own group, it would have escaped the group's signal.
        if (it.value())
            it.value()->kill();
    }
    waitUntilGone(left, QDeadlineTimer(kKillWaitMs));
    // One that is still there would make its object wait on in its destructor.
    for (const auto& tool : std::as_const(tools)) {
        if (tool && tool->state() == QProcess::NotRunning)
            delete tool;
    }
    // Only now: a tool still running could write on.
    for (const auto& cleanUp : std::as_const(cleanUps))
        cleanUp();
}

} // namespace ClaudeCode
