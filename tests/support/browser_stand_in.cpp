/*
 * Writes a shell script named xdg-open into a temporary folder under the test home and puts that
 * folder first on PATH, so any lookup of xdg-open runs the script. The script appends its first
 * argument to the file "opened". Depending on Behaviour, it then exits 0, or fails with
 * failureMessage and code 3, or polls for a "release" file, notes its end in "ended" and then
 * fails. opened, waitForOpened and waitForEnds read those files back; the destructor releases
 * waiting scripts and restores PATH.
 */
#include "support/browser_stand_in.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "support/test_home.h"

BrowserStandIn::BrowserStandIn(Behaviour behaviour)
    : m_folder(TestHome::path() + QStringLiteral("/browser-XXXXXX"))
    , m_path(qgetenv("PATH")) {
    const auto log = m_folder.filePath(QStringLiteral("opened"));
    // printf writes each URL unaltered on a line of its own.
    QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + log.toUtf8() + "'\n";
    const auto folder = m_folder.path().toUtf8();
    if (behaviour == Behaviour::waits)
        // It also ends when the stand-in's folder is gone, so none outlives its test.
        script += "while [ -d '" + folder + "' ] && [ ! -e '" + folder
            + "/release' ]; do sleep 0.05; done\necho ended >>'" + folder + "/ended'\n";
    if (behaviour != Behaviour::opens)
        script += "echo \"" + QByteArray(failureMessage) + " '$1'\" >&2\nexit 3\n";
    const auto program = m_folder.filePath(QStringLiteral("xdg-open"));
    QFile file(program);
    if (file.open(QIODevice::WriteOnly))
        file.write(script);
    file.close();
    // Owner-only read, write and execute, so the script can be run.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", m_folder.path().toUtf8() + ':' + m_path);
}

BrowserStandIn::~BrowserStandIn() {
    release();
    qputenv("PATH", m_path);
}

QList<QUrl> BrowserStandIn::opened() const {
    QFile file(m_folder.filePath(QStringLiteral("opened")));
    QList<QUrl> urls;
    if (!file.open(QIODevice::ReadOnly))
        return urls;
    // Empty lines, such as the one after the final newline, are skipped.
    for (const auto& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line));
    return urls;
}

bool BrowserStandIn::waitForOpened(qsizetype count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return opened().size() >= count; }, timeoutMs);
}

void BrowserStandIn::release() const {
    // Opening for writing creates the empty file that waiting scripts poll for; the temporary
    // QFile closes it at once.
    QFile(m_folder.filePath(QStringLiteral("release"))).open(QIODevice::WriteOnly);
}

bool BrowserStandIn::waitForEnds(qsizetype count, int timeoutMs) const {
    const auto ended = [this] {
        QFile file(m_folder.filePath(QStringLiteral("ended")));
        // Each script that got past its wait adds one line, so counting newlines counts ends.
        return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    // The application owns the processes it opens the browser with until it has heard of
    // their ends.
    const auto heard = [] {
        return QCoreApplication::instance()
            ->findChildren<QProcess*>(QString(), Qt::FindDirectChildrenOnly)
            .isEmpty();
    };
    return QTest::qWaitFor([&] { return ended() >= count && heard(); }, timeoutMs);
}
