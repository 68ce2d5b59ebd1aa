#include "platform/web_browser.h"

#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A browser started in the foreground may talk for as long as it runs: only the end is kept.
constexpr qsizetype kKeptBytes = 4096;
// xdg-open's exit status when no program can open the address.
constexpr int kNoMethod = 3;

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
        failed({Failure::Kind::noOpener});
        return;
    }
    const auto address = url.toString(QUrl::FullyEncoded);
    // The application owns the process, not the view that asked: destroying a QProcess kills
    // its child, and a browser xdg-open waits for must stay open when that view closes.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    // Only while the asker lives.
    const auto report = [asker = QPointer<QObject>(context), failed](const Failure& failure) {
        if (asker)
            failed(failure);
    };
    auto said = std::make_shared<QByteArray>();
    QObject::connect(process, &QProcess::readyReadStandardError, process, [process, said] {
        said->append(process->readAllStandardError());
        if (said->size() > kKeptBytes)
            said->remove(0, said->size() - kKeptBytes);
    });
    QObject::connect(process, &QProcess::finished, process,
        [process, said, report, address](int exitCode, QProcess::ExitStatus status) {
            // The application's end kills what still runs: no failure of the browser.
            if (QCoreApplication::closingDown())
                return;
            said->append(process->readAllStandardError());
            process->deleteLater();
            if (status == QProcess::NormalExit && exitCode == 0)
                return;
            // The address it repeats is long and may carry a sign-in's secret state.
            qWarning("xdg-open failed (%s %d): %s",
                status == QProcess::NormalExit ? "exit status" : "crashed with", exitCode,
                qUtf8Printable(lastLine(*said).replace(address, QStringLiteral("…"))));
            report(
                {status == QProcess::NormalExit && exitCode == kNoMethod ? Failure::Kind::noBrowser
                                                                         : Failure::Kind::failed});
        });
    QObject::connect(process, &QProcess::errorOccurred, process,
        [process, report](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            process->deleteLater();
            qWarning("xdg-open did not start: %s", qUtf8Printable(process->errorString()));
            report({Failure::Kind::noOpener});
        });
    process->start(program, {address});
}

} // namespace WebBrowser
