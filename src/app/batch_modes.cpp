#include "app/batch_modes.h"

#include <cstdio>

#include <QCoreApplication>

#include "app/app_identity.h"
#include "capture/call_apps.h"
#include "library/speakers.h"
#include "processing/cloud_analyzer.h"

namespace BatchModes {

std::optional<Analyze> analyze(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--analyze"), 1);
    if (at < 0 || arguments.size() - at - 1 < 3)
        return std::nullopt;
    return Analyze{arguments[at + 1], arguments[at + 2], arguments[at + 3]};
}

std::optional<QString> speakers(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--speakers"), 1);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

QString listText(const QStringList& items) {
    QStringList quoted;
    for (auto item : items) {
        item.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        item.replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString micProbeLine(const QStringList& micUsers, const QStringList& calls) {
    return QStringLiteral("MIC: %1 CALL: %2").arg(listText(micUsers), listText(calls));
}

std::optional<int> run(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto job = analyze(arguments)) {
        QCoreApplication app(argc, argv);
        AppIdentity::apply();
        return CloudAnalyzer::run(job->dir, job->promptFile, job->outFile);
    }
    if (arguments.indexOf(QStringLiteral("--micprobe"), 1) > 0) {
        QCoreApplication app(argc, argv);
        const auto line = micProbeLine(CallApps::allMicUsersNow(), CallApps::usingMicNow());
        std::puts(line.toUtf8().constData());
        return 0;
    }
    if (const auto dir = speakers(arguments)) {
        QCoreApplication app(argc, argv);
        AppIdentity::apply();
        Speakers::writeForAI(*dir);
        return 0;
    }
    return std::nullopt;
}

} // namespace BatchModes
