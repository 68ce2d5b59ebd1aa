#include "processing/claude_code.h"

#include <QDir>
#include <QProcess>

#include "library/localization.h"

namespace {

const QString promptVariable = QStringLiteral("TWF_PROMPT");
const QString modelVariable = QStringLiteral("TWF_MODEL");

// The bytes one "NAME=value" string takes in the new process, its terminating NUL included.
qsizetype environmentStringSize(const QString& name, const QString& value) {
    return name.toUtf8().size() + 1 + value.toUtf8().size() + 1;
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

QString CommandError::description() const {
    switch (code) {
    case CommandError::promptTooLarge:
        return L(QStringLiteral("Polecenie dla Claude Code jest za długie (limit to 128 KB)."));
    }
    return {};
}

QString cannotStart(const QString& reason) {
    return L(QStringLiteral("Nie udało się uruchomić Claude: {}"), {reason});
}

std::expected<Command, CommandError> command(const Invocation& invocation) {
    if (environmentStringSize(promptVariable, invocation.prompt) > maxEnvironmentString)
        return std::unexpected(CommandError::promptTooLarge);

    auto text = QStringLiteral("export PATH=\"$HOME/.local/bin:/opt/homebrew/bin:$PATH\"; "
                               "exec claude -p \"$TWF_PROMPT\" ")
        + invocation.options;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.insert(promptVariable, invocation.prompt);
    for (auto it = invocation.folders.begin(); it != invocation.folders.end(); ++it)
        environment.insert(it.key(), it.value());
    if (invocation.model && !invocation.model->isEmpty()) {
        text += QStringLiteral(" --model \"$TWF_MODEL\"");
        environment.insert(modelVariable, *invocation.model);
    } else {
        environment.remove(modelVariable);
    }
    return Command{QStringLiteral("/bin/bash"), {QStringLiteral("-lc"), text}, environment,
        invocation.workingDirectory};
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

void start(const Command& command, bool collectOutput, Finished done) {
    auto* child = new QProcess;
    apply(command, *child);
    child->setStandardErrorFile(QProcess::nullDevice());
    if (!collectOutput)
        child->setStandardOutputFile(QProcess::nullDevice());
    // Exactly one of the two fires: a child that failed to start never finishes.
    QObject::connect(child, &QProcess::finished, child, [child, done] {
        child->deleteLater();
        done(child->readAllStandardOutput());
    });
    QObject::connect(
        child, &QProcess::errorOccurred, child, [child, done](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            child->deleteLater();
            done(std::unexpected(child->errorString()));
        });
    child->start();
}

} // namespace ClaudeCode
