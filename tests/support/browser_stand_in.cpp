#include "support/browser_stand_in.h"

#include <QFile>
#include <QTest>

#include "support/test_home.h"

BrowserStandIn::BrowserStandIn(Behaviour behaviour)
    : m_folder(TestHome::path() + QStringLiteral("/browser-XXXXXX"))
    , m_path(qgetenv("PATH")) {
    const auto log = m_folder.filePath(QStringLiteral("opened"));
    QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$1\" >>'" + log.toUtf8() + "'\n";
    if (behaviour == Behaviour::fails)
        script += "echo \"" + QByteArray(failureMessage) + " '$1'\" >&2\nexit 3\n";
    const auto program = m_folder.filePath(QStringLiteral("xdg-open"));
    QFile file(program);
    if (file.open(QIODevice::WriteOnly))
        file.write(script);
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("PATH", m_folder.path().toUtf8() + ':' + m_path);
}

BrowserStandIn::~BrowserStandIn() {
    qputenv("PATH", m_path);
}

QList<QUrl> BrowserStandIn::opened() const {
    QFile file(m_folder.filePath(QStringLiteral("opened")));
    QList<QUrl> urls;
    if (!file.open(QIODevice::ReadOnly))
        return urls;
    for (const auto& line : file.readAll().split('\n'))
        if (!line.isEmpty())
            urls.append(QUrl::fromEncoded(line));
    return urls;
}

bool BrowserStandIn::waitForOpened(qsizetype count, int timeoutMs) const {
    return QTest::qWaitFor([&] { return opened().size() >= count; }, timeoutMs);
}
