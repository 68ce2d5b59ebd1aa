#include "support/xdotool.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include <xcb/xcb.h>

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include "platform/x11_windows.h"
#include "support/test_desktop.h"

namespace Xdotool {

namespace {

// Where the test's last click went; empty before its first.
std::string lastClick;

template <typename T> std::unique_ptr<T, decltype(&std::free)> owned(T* reply) {
    return {reply, &std::free};
}

// A window as the X server shows it: its place in root pixels, and whether it is viewable
// (mapped, by its manager when one runs, inside a mapped parent).
struct OnServer {
    QRect place;
    bool viewable = false;
};

xcb_connection_t* connection() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::optional<OnServer> onServer(quint32 window) {
    auto* c = connection();
    if (!c || !window)
        return std::nullopt;
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const auto attributesAsked = xcb_get_window_attributes(c, window);
    const auto geometryAsked = xcb_get_geometry(c, window);
    const auto originAsked = xcb_translate_coordinates(c, window, root, 0, 0);
    const auto attributes = owned(xcb_get_window_attributes_reply(c, attributesAsked, nullptr));
    const auto geometry = owned(xcb_get_geometry_reply(c, geometryAsked, nullptr));
    const auto origin = owned(xcb_translate_coordinates_reply(c, originAsked, nullptr));
    if (!attributes || !geometry || !origin)
        return std::nullopt;
    return OnServer{QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height),
        attributes->map_state == XCB_MAP_STATE_VIEWABLE};
}

// Where the pointer is, and the windows under it from the root's child down to the deepest one:
// a manager's frame, then the window it frames, then any window inside that.
struct Pointer {
    QPoint at;
    QList<quint32> windows;
};

std::optional<Pointer> pointer() {
    auto* c = connection();
    if (!c)
        return std::nullopt;
    Pointer found;
    auto window = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    while (const auto answer
        = owned(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr))) {
        found.at = QPoint(answer->root_x, answer->root_y);
        if (answer->child == XCB_WINDOW_NONE)
            return found;
        window = answer->child;
        found.windows.append(window);
    }
    return std::nullopt;
}

std::string text(const QPoint& point) {
    return QStringLiteral("%1,%2").arg(point.x()).arg(point.y()).toStdString();
}

// A window of a program for failure messages: the application's by its class and title, another
// program's by its title; absent for a window of no program (the root, a manager's frame).
std::optional<std::string> nameOf(quint32 window) {
    const auto id = QStringLiteral(" (0x%1)").arg(window, 0, 16);
    for (const auto* widget : QApplication::topLevelWidgets()) {
        if (widget->internalWinId() == window)
            return (QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" \"")
                + widget->windowTitle() + u'"' + id)
                .toStdString();
    }
    for (const auto& other : X11Windows::frontToBack()) {
        if (other.id == window)
            return (QStringLiteral("another program's \"") + other.title.value_or(QString()) + u'"'
                + id)
                .toStdString();
    }
    return std::nullopt;
}

std::string under(const std::optional<Pointer>& pointer) {
    if (!pointer)
        return "the pointer not found";
    for (const auto window : pointer->windows) {
        if (const auto name = nameOf(window))
            return "the pointer at " + text(pointer->at) + " over " + *name;
    }
    return "the pointer at " + text(pointer->at) + " over no program's window";
}

// The control and its window, where the application and the X server have them, for messages.
std::string placeOf(const QWidget& control) {
    const auto& window = *control.window();
    const auto server = onServer(quint32(window.internalWinId()));
    const auto serverPlace = !server ? std::string("not on the server")
        : server->viewable           ? TestDesktop::text(server->place)
                                     : TestDesktop::text(server->place) + " not viewable";
    return std::string("; the control ") + control.metaObject()->className() + " at "
        + TestDesktop::text(QRect(control.mapToGlobal(QPoint()), control.size())) + ", its window "
        + nameOf(quint32(window.internalWinId())).value_or("not shown") + " at "
        + TestDesktop::text(QRect(window.mapToGlobal(QPoint()), window.size()))
        + " by the application, " + serverPlace + " by the X server, its frame "
        + TestDesktop::text(TestDesktop::frameOnScreen(quint32(window.internalWinId())));
}

// Moves the pointer onto the point of the control once the pointer there is over the control's
// window; `found` says where it went.
bool pointOnto(const QWidget& widget, const QPoint& local, std::optional<Pointer>& found) {
    const QPointer<const QWidget> control(&widget);
    return QTest::qWaitFor(
        [&] {
            if (!control || !control->isVisible())
                return false;
            const auto& window = *control->window();
            const auto id = quint32(window.internalWinId());
            // Until the server shows the window where the application has it, the point the
            // application gives is not the control's.
            const auto server = onServer(id);
            if (!server || !server->viewable
                || server->place.topLeft() != window.mapToGlobal(QPoint()))
                return false;
            const auto at = control->mapToGlobal(local);
            found = moveTo(at) ? pointer() : std::nullopt;
            return found && found->at == at && found->windows.contains(id);
        },
        TestDesktop::patienceMs);
}

// Clicks on the point of the control with `clicks` (xdotool's words after "click") once the
// pointer there is over the control's window.
::testing::AssertionResult clickOn(
    const QWidget& widget, const QPoint& local, const QStringList& clicks) {
    const QPointer<const QWidget> control(&widget);
    std::optional<Pointer> found;
    if (!pointOnto(widget, local, found)) {
        lastClick = !control ? std::string("no click: the control is gone")
                             : "no click at " + text(control->mapToGlobal(local)) + ": "
                + under(found) + placeOf(*control);
        return ::testing::AssertionFailure() << lastClick;
    }
    const bool clicked = run(QStringList{QStringLiteral("click")} + clicks);
    lastClick = (clicked ? "clicked with " : "xdotool failed to click with ") + under(found)
        + (control ? placeOf(*control) : std::string("; the control gone"));
    QTest::qWait(100);
    return (clicked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << lastClick;
}

// How high the window stands among the windows on the screen: the place of the root's child that
// holds it (its manager's frame, or itself) in the stacking order; -1 when it is not on the root.
int stackingPlace(quint32 window) {
    auto* c = connection();
    if (!c)
        return -1;
    const auto root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto top = window;
    while (const auto tree = owned(xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr))) {
        if (tree->parent != root) {
            top = tree->parent;
            continue;
        }
        const auto stacked = owned(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
        if (!stacked)
            return -1;
        const auto* children = xcb_query_tree_children(stacked.get());
        const auto count = xcb_query_tree_children_length(stacked.get());
        return int(std::find(children, children + count, top) - children);
    }
    return -1;
}

// The application's window that holds the point by the application's own account of where its
// windows are, the front one where several do; null when none does.
QWidget* aimedAt(const QPoint& global) {
    QWidget* front = nullptr;
    int frontPlace = -1;
    for (auto* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || !window->internalWinId()
            || !QRect(window->mapToGlobal(QPoint()), window->size()).contains(global))
            continue;
        if (const auto place = stackingPlace(quint32(window->internalWinId()));
            !front || place > frontPlace) {
            front = window;
            frontPlace = place;
        }
    }
    return front;
}

} // namespace

bool run(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    return process.waitForFinished(10000) && process.exitCode() == 0;
}

bool moveTo(const QPoint& global) {
    return run(
        {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
}

::testing::AssertionResult moveTo(const QWidget& widget, const QPoint& local) {
    const QPointer<const QWidget> control(&widget);
    std::optional<Pointer> found;
    if (pointOnto(widget, local, found))
        return ::testing::AssertionSuccess() << "moved with " << under(found);
    if (!control)
        return ::testing::AssertionFailure() << "the control to point at is gone";
    return ::testing::AssertionFailure()
        << "not over its window at " << text(control->mapToGlobal(local)) << ": " << under(found)
        << placeOf(*control);
}

::testing::AssertionResult click(const QWidget& widget, const char* button) {
    return click(widget, widget.rect().center(), button);
}

::testing::AssertionResult click(const QWidget& widget, const QPoint& local, const char* button) {
    return clickOn(widget, local, {QString::fromLatin1(button)});
}

::testing::AssertionResult click(const QPoint& global, const char* button) {
    if (auto* window = aimedAt(global)) {
        const auto local = window->mapFromGlobal(global);
        const auto* control = window->childAt(local);
        return control ? click(*control, control->mapFrom(window, local), button)
                       : click(*window, local, button);
    }
    const bool clicked
        = moveTo(global) && run({QStringLiteral("click"), QString::fromLatin1(button)});
    lastClick = (clicked ? "clicked with " : "xdotool failed to click with ") + under(pointer());
    QTest::qWait(100);
    return (clicked ? ::testing::AssertionSuccess() : ::testing::AssertionFailure()) << lastClick;
}

::testing::AssertionResult doubleClick(const QWidget& widget, const QPoint& local) {
    return clickOn(
        widget, local, {QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("1")});
}

void LastClickReport::OnTestStart(const ::testing::TestInfo&) {
    lastClick.clear();
}

void LastClickReport::OnTestPartResult(const ::testing::TestPartResult& result) {
    if (result.failed() && !lastClick.empty())
        std::cout << "The test's last click before this failure: " << lastClick << std::endl;
}

bool key(const char* combination) {
    const bool done = run({QStringLiteral("key"), QString::fromLatin1(combination)});
    QTest::qWait(100);
    return done;
}

std::optional<quint32> focusedWindow() {
    QProcess process;
    process.start(
        QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus"), QStringLiteral("-f")});
    if (!process.waitForFinished(10000) || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const auto id = process.readAllStandardOutput().trimmed().toUInt(&ok);
    return ok ? std::optional<quint32>(id) : std::nullopt;
}

} // namespace Xdotool
