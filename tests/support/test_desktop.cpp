/*
 * Drives the X display around a test. It starts openbox as a child process with a generated
 * config, then waits in stages: until the manager names itself, until the application sees the
 * requested free area, and until new windows get mapped. It tears everything down again by
 * removing the root properties a manager or panel leaves. Most X property reads and writes go
 * through the xprop tool and match its text output, while stacking and focus queries use the
 * application's own xcb connection. Waits poll for up to patienceMs and report a timeout as false.
 */
#include "support/test_desktop.h"

#include <csignal>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include "platform/x11_windows.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

// Returns whatever xprop printed, possibly nothing if it failed or took over five seconds; callers
// only search this text, so a failed run reads as an answer without the thing sought.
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
    // Polls the primary screen's available geometry, so the result is false when the area has not
    // appeared within patienceMs.
    return QTest::qWaitFor(
        [&] { return QGuiApplication::primaryScreen()->availableGeometry() == area; },
        TestDesktop::patienceMs);
}

// Whether openbox's check window names it: one left on the root by an earlier manager is gone.
bool openboxManages() {
    // The property's value follows the first '#' in xprop's line; with the property absent the id
    // is empty and the answer is false before a second xprop runs.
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
    // Up to ten tries of two seconds each; hiding between tries makes the next show a fresh map
    // request.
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
    // The application drops any reduced free area here; the wait's result is ignored because
    // teardown has nothing to report.
    freeAreaBecomes(wholeScreen());
}

xcb_connection_t* x11() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// The root's children, bottom to top.
QList<xcb_window_t> stackingOrder() {
    QList<xcb_window_t> order;
    auto* c = x11();
    if (!c)
        return order;
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // xcb replies are allocated with malloc, hence std::free as the deleter; a failed query gives
    // a null reply and an empty order.
    const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr), &std::free);
    if (!tree)
        return order;
    const auto* children = xcb_query_tree_children(tree.get());
    // A later index therefore means nearer the viewer, which stackedAbove relies on.
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
        order.append(children[i]);
    return order;
}

// The child of the root holding the window: the window itself, or the manager's frame round it.
xcb_window_t topLevelOf(xcb_window_t window) {
    auto* c = x11();
    // Climbs one parent per query until the parent is the root, so a window reparented into a
    // frame resolves to that frame; a failed query stops at the window reached so far.
    for (;;) {
        const std::unique_ptr<xcb_query_tree_reply_t, decltype(&std::free)> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr), &std::free);
        if (!tree || tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

} // namespace

namespace TestDesktop {

bool stackedAbove(quint32 upper, quint32 lower) {
    if (!x11())
        return false;
    const auto order = stackingOrder();
    const auto up = order.indexOf(topLevelOf(upper));
    const auto low = order.indexOf(topLevelOf(lower));
    // If either holder is missing from the root's children the answer is false.
    return up >= 0 && low >= 0 && up > low;
}

bool hasTheKeyboard(const QWidget& window) {
    return QTest::qWaitFor(
        [&] {
            // Qt's active window and the X input focus read through Xdotool must both name this
            // window.
            return QApplication::activeWindow() == &window
                && Xdotool::focusedWindow() == window.winId();
        },
        patienceMs);
}

std::string text(const QRect& rect) {
    // QRect(10, 20, 300, 200) gives "10,20 300x200".
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

std::optional<QRect> frameOnScreen(quint32 window) {
    for (const auto& managed : X11Windows::frontToBack()) {
        // Only shown entries count, and an all-zero frame is skipped, so an undecorated window
        // reads as not framed.
        if (managed.id != window || !managed.shown)
            continue;
        const auto frame = X11Windows::frameExtents(window);
        // Bounds 100,100 400x300 with margins left 1, top 20, right 1, bottom 1 become 99,80
        // 402x321.
        if (frame && !frame->isNull())
            return managed.bounds.marginsAdded(*frame);
    }
    return std::nullopt;
}

std::string text(const std::optional<QRect>& frame) {
    return frame ? text(*frame) : "not framed";
}

bool demandsAttention(quint32 window) {
    const auto id = QString::number(window);
    // Two separate reads: the EWMH state and the ICCCM hints, the latter matched without regard to
    // case.
    return xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")})
               .contains(QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION"))
        || xprop({QStringLiteral("-id"), id, QStringLiteral("WM_HINTS")})
               .contains(QStringLiteral("urgency"), Qt::CaseInsensitive);
}

WindowManager::WindowManager(const QRect& freeArea, const QString& theme)
    : m_area(freeArea.isNull() ? wholeScreen() : freeArea) {
    // True only when the launch and every settling stage succeed.
    m_running = start(theme, {}) && settles();
}

bool WindowManager::start(const QString& theme, const QStringList& options) {
    const auto screen = wholeScreen();
    const auto config = TestHome::path() + QStringLiteral("/openbox-rc-%1.xml").arg(theme);
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Margins are the distances from each screen edge to the free area: on a 1920x1080 screen with
    // area 0,30 1920x1050, top is 30 - 0 = 30 and bottom is 1079 - 1079 = 0.
    file.write(QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc">
  <theme><name>%1</name></theme>
  <margins><top>%2</top><bottom>%3</bottom><left>%4</left><right>%5</right></margins>
  <keyboard>
    <keybind key="A-F4"><action name="Close"/></keybind>
    <keybind key="A-space"><action name="ShowMenu"><menu>client-menu</menu></action></keybind>
  </keyboard>
</openbox_config>
)")
                   .arg(theme)
                   .arg(m_area.top() - screen.top())
                   .arg(screen.bottom() - m_area.bottom())
                   .arg(m_area.left() - screen.left())
                   .arg(screen.right() - m_area.right())
                   .toUtf8());
    file.close();
    m_process = std::make_unique<QProcess>();
    // Its output goes to a file: a full pipe nobody reads would stop it.
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(
        TestHome::path() + QStringLiteral("/openbox.log"), QIODevice::Append);
    m_process->start(QStringLiteral("openbox"),
        QStringList{QStringLiteral("--sm-disable"), QStringLiteral("--config-file"), config}
            + options);
    // Only the launch is awaited; settles decides whether the manager works.
    return m_process->waitForStarted(20000);
}

bool WindowManager::settles() const {
    // Stages run in order and stop at the first timeout.
    return QTest::qWaitFor(openboxManages, patienceMs) && freeAreaBecomes(m_area)
        && managesNewWindows();
}

bool WindowManager::replace(const QString& theme) {
    // Moving the old process out lets start create a new one while the old one can still be
    // watched until it exits.
    auto replaced = std::move(m_process);
    // The new manager takes over once the old one has let go of the display.
    m_running = start(theme, {QStringLiteral("--replace")})
        && QTest::qWaitFor([&] { return replaced->state() == QProcess::NotRunning; }, patienceMs)
        && settles();
    return m_running;
}

bool WindowManager::caughtUp(quint32 window) const {
    static int asked = 0;
    // A counter makes each title new, so a title from an earlier call cannot satisfy this wait.
    const auto title = QStringLiteral("caught-up-%1").arg(++asked);
    const auto id = QString::number(window);
    xprop({QStringLiteral("-id"), id, QStringLiteral("-f"), QStringLiteral("_NET_WM_NAME"),
        QStringLiteral("8u"), QStringLiteral("-set"), QStringLiteral("_NET_WM_NAME"), title});
    return QTest::qWaitFor(
        [&] {
            return xprop({QStringLiteral("-id"), id, QStringLiteral("_NET_WM_VISIBLE_NAME")})
                .contains(u'"' + title + u'"');
        },
        patienceMs);
}

void WindowManager::setStopped(bool stopped) {
    // processId is 0 when nothing runs, and kill with pid 0 would signal the whole process group.
    if (const auto pid = m_process ? pid_t(m_process->processId()) : 0; pid > 0)
        ::kill(pid, stopped ? SIGSTOP : SIGCONT);
}

WindowManager::~WindowManager() {
    if (m_process) {
        // A stopped process leaves the terminate signal pending, so it is resumed first.
        setStopped(false);
        m_process->terminate();
        if (!m_process->waitForFinished(3000))
            m_process->kill();
        m_process->waitForFinished(3000);
    }
    // Clears what the ended manager left on the root, so the next test starts from a bare display.
    bareTheRoot();
}

FreeArea::FreeArea(const QRect& area) {
    // Written as 32-bit cardinals in the order x, y, width, height.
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
    // Removing the property lets the application's free area return to the whole screen.
    bareTheRoot();
}

} // namespace TestDesktop
