/*
 * Starts the processing script as a bash child for an item and tracks it in m_running until it
 * ends. start registers the child before starting it; the started, errorOccurred and finished
 * handlers, all owned by the child, report back through release, which removes the entry only
 * while it still points at that very child, so at most one of failedToStart and finished reaches
 * the caller per child. Every change to m_running goes through updateRefreshTimer, which creates
 * the timer for the first running child and deletes it when the last one leaves.
 */
#include "processing/pipeline_runner.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QTimer>

namespace {

constexpr int kRefreshIntervalMs = 1500;

} // namespace

PipelineRunner::PipelineRunner(QObject* parent)
    : QObject(parent) {
}

bool PipelineRunner::isRunning(const QString& itemId) const {
    return m_running.contains(itemId);
}

QSet<QString> PipelineRunner::runningIds() const {
    QSet<QString> ids;
    for (auto it = m_running.cbegin(); it != m_running.cend(); ++it)
        ids.insert(it.key());
    return ids;
}

void PipelineRunner::start(const ItemFolder& folder, const QString& script,
    const QProcessEnvironment& environment, Callbacks callbacks) {
    // The log is made anew, never opened through whatever sits at its name.
    const auto logPath = folder.dir + QStringLiteral("/process.log");
    // Removing first and opening with NewOnly makes the open fail instead of reusing anything
    // still at that name; the child then writes to the application's own channels.
    QFile::remove(logPath);
    QFile log(logPath);
    const bool logged = log.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    log.close();

    // No parent, so deleting the runner does not delete the child; each ending handler deletes it
    // with deleteLater.
    auto* child = new QProcess;
    child->setProgram(QStringLiteral("/bin/bash"));
    // The folder is passed absolute, so a relative folder.dir still names the same place for the
    // child.
    child->setArguments({script, QFileInfo(folder.dir).absoluteFilePath()});
    child->setProcessEnvironment(environment);
    if (logged) {
        child->setProcessChannelMode(QProcess::MergedChannels);
        child->setStandardOutputFile(logPath, QIODevice::Append);
    } else {
        child->setProcessChannelMode(QProcess::ForwardedChannels);
    }
    // The child outlives this object: scripts still running when the application quits are
    // neither stopped nor waited for.
    const auto id = folder.id;
    // The QPointer lets the handlers notice a runner that is gone and then skip release and the
    // callbacks.
    const auto runner = QPointer<PipelineRunner>(this);
    QObject::connect(child, &QProcess::started, child, [runner, started = callbacks.started] {
        if (runner && started)
            started();
    });
    QObject::connect(child, &QProcess::errorOccurred, child,
        [runner, child, id, failed = callbacks.failedToStart](QProcess::ProcessError error) {
            // Other errors such as a crash are followed by finished, which does the cleanup; only
            // a failed start never emits finished.
            if (error != QProcess::FailedToStart)
                return;
            child->deleteLater();
            if (runner && runner->release(id, child) && failed)
                failed(child->errorString());
        });
    QObject::connect(child, &QProcess::finished, child,
        [runner, child, id, finished = std::move(callbacks.finished)] {
            child->deleteLater();
            if (runner && runner->release(id, child) && finished)
                finished();
        });

    // Inserted before start, so isRunning is already true; an existing child for the same id is
    // replaced, and its handlers then find release returning false.
    m_running.insert(id, child);
    updateRefreshTimer();
    child->start();
}

bool PipelineRunner::release(const QString& itemId, const QProcess* child) {
    if (m_running.value(itemId) != child)
        return false;
    m_running.remove(itemId);
    updateRefreshTimer();
    return true;
}

void PipelineRunner::updateRefreshTimer() {
    if (!m_running.isEmpty() && !m_refreshTimer) {
        m_refreshTimer = new QTimer(this);
        m_refreshTimer->setInterval(kRefreshIntervalMs);
        connect(m_refreshTimer, &QTimer::timeout, this, &PipelineRunner::refreshDue);
        m_refreshTimer->start();
    } else if (m_running.isEmpty() && m_refreshTimer) {
        m_refreshTimer->stop();
        m_refreshTimer->deleteLater();
        m_refreshTimer = nullptr;
    }
}
