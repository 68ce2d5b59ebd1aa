#include "platform/web_browser.h"

#include <memory>

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A browser started in the foreground may talk for as long as it runs: only the end is kept.
constexpr qsizetype kKeptBytes = 4096;

QString lastLine(const QByteArray& said) {
    const auto lines = QString::fromLocal8Bit(said).split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const auto line = it->trimmed();
        if (!line.isEmpty())
            return line;
    }
    return {};
}

} // namespace

namespace WebBrowser {

void open(const QUrl& url, QObject* context, std::function<void(const Failure&)> failed) {
    const auto program = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (program.isEmpty()) {
        failed({Failure::Kind::noOpener, {}});
        return;
    }
    const auto address = url.toString(QUrl::FullyEncoded);
    auto* process = new QProcess(context);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    auto said = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, said] {
        said->append(process->readAllStandardError());
        if (said->size() > kKeptBytes)
            said->remove(0, said->size() - kKeptBytes);
    });
    QObject::connect(process, &QProcess::finished, process,
        [process, said, failed, address](int exitCode, QProcess::ExitStatus status) {
            said->append(process->readAllStandardError());
            process->deleteLater();
            // The address it repeats is long and tells the user nothing.
            if (status != QProcess::NormalExit || exitCode != 0)
                failed(
                    {Failure::Kind::failed, lastLine(*said).replace(address, QStringLiteral("…"))});
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, failed](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            failed({Failure::Kind::noOpener, process->errorString()});
        });
    process->start(program, {address});
}

} // namespace WebBrowser
