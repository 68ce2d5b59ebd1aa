#include "support/test_desktop.h"

#include <csignal>

#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "support/test_home.h"

namespace {

QString xprop(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

QRect wholeScreen() {
    return QGuiApplication::primaryScreen()->geometry();
}

// Once the application has seen the change.
bool freeAreaBecomes(const QRect& area) {
    return QTest::qWaitFor(
        [&] { return QGuiApplication::primaryScreen()->availableGeometry() == area; }, 30000);
}

// Whether openbox's check window names it: one left on the root by an earlier manager is gone.
bool openboxManages() {
    const auto check = xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                           .section(u'#', 1)
                           .trimmed();
    return !check.isEmpty()
        && xprop({QStringLiteral("-id"), check, QStringLiteral("_NET_WM_NAME")})
               .contains(QStringLiteral("Openbox"));
}

// Openbox names itself before it takes requests: a window shown in between may never be
// mapped. A probe window, shown again until the manager has mapped it, finds it taking them.
bool managesNewWindows() {
    QWidget probe;
    probe.setGeometry(0, 0, 40, 40);
    for (int attempt = 0; attempt < 10; ++attempt) {
        probe.show();
        if (QTest::qWaitForWindowExposed(&probe, 2000))
            return true;
        probe.hide();
    }
    return false;
}

// Takes off what a manager or a panel leaves on the root window when it ends.
void bareTheRoot() {
    for (const auto* name : {"_NET_WORKAREA", "_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED",
             "_NET_ACTIVE_WINDOW", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING"})
        xprop({QStringLiteral("-root"), QStringLiteral("-remove"), QString::fromLatin1(name)});
    freeAreaBecomes(wholeScreen());
}

} // namespace

namespace TestDesktop {

WindowManager::WindowManager(const QRect& freeArea) {
    const auto screen = wholeScreen();
    const auto area = freeArea.isNull() ? screen : freeArea;
    const auto config = TestHome::path() + QStringLiteral("/openbox-rc.xml");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>Clearlooks</name></theme>
  <margins><top>%1</top><bottom>%2</bottom><left>%3</left><right>%4</right></margins>
</openbox_config>
)")
                   .arg(area.top() - screen.top())
                   .arg(screen.bottom() - area.bottom())
                   .arg(area.left() - screen.left())
                   .arg(screen.right() - area.right())
                   .toUtf8());
    file.close();
    // Its output goes to a file: a full pipe nobody reads would stop it.
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(TestHome::path() + QStringLiteral("/openbox.log"));
    m_process.start(QStringLiteral("openbox"),
        {QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config});
    m_running = m_process.waitForStarted(20000) && QTest::qWaitFor(openboxManages, 30000)
        && freeAreaBecomes(area) && managesNewWindows();
}

void WindowManager::setStopped(bool stopped) {
    if (const auto pid = pid_t(m_process.processId()); pid > 0)
        ::kill(pid, stopped ? SIGSTOP : SIGCONT);
}

WindowManager::~WindowManager() {
    setStopped(false);
    m_process.terminate();
    if (!m_process.waitForFinished(3000))
        m_process.kill();
    m_process.waitForFinished(3000);
    bareTheRoot();
}

FreeArea::FreeArea(const QRect& area) {
    xprop({QStringLiteral("-root"), QStringLiteral("-f"), QStringLiteral("_NET_WORKAREA"),
        QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
        QStringLiteral("%1, %2, %3, %4")
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height())});
    m_applied = freeAreaBecomes(area);
}

FreeArea::~FreeArea() {
    bareTheRoot();
}

} // namespace TestDesktop
