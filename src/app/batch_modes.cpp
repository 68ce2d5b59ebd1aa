#include "app/batch_modes.h"

#include <QCoreApplication>

#include "app/app_identity.h"
#include "processing/cloud_analyzer.h"

namespace BatchModes {

std::optional<Analyze> analyze(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--analyze"), 1);
    if (at < 0 || arguments.size() - at - 1 < 3)
        return std::nullopt;
    return Analyze{arguments[at + 1], arguments[at + 2], arguments[at + 3]};
}

std::optional<int> run(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto job = analyze(arguments);
    if (!job)
        return std::nullopt;
    QCoreApplication app(argc, argv);
    AppIdentity::apply();
    return CloudAnalyzer::run(job->dir, job->promptFile, job->outFile);
}

} // namespace BatchModes
