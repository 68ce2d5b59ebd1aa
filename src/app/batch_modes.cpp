#include "app/batch_modes.h"

#include <QCoreApplication>

#include "app/app_identity.h"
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

std::optional<int> run(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (const auto job = analyze(arguments)) {
        QCoreApplication app(argc, argv);
        AppIdentity::apply();
        return CloudAnalyzer::run(job->dir, job->promptFile, job->outFile);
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
