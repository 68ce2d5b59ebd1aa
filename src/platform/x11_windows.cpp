/*
 * Queries and adjusts windows through the X connection Qt uses, mostly by reading the window
 * manager's EWMH properties on the root and on client windows. Small helpers fetch atoms and
 * properties into Reply pointers that free themselves. The public functions combine these helpers:
 * frontToBack, for example, reads the stacking list and then each window's geometry, pid, class,
 * title and type. Several functions depend on managerRunning. When a live manager is found,
 * windows are resolved through _NET_CLIENT_LIST and raised by asking the manager; otherwise they
 * are resolved through the window tree and restacked directly. Without a connection, each public
 * function returns empty, false or nothing.
 */
#include "platform/x11_windows.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

namespace {

// xcb replies are allocated with malloc, so a unique_ptr that calls std::free releases them on
// every return path.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* value) {
    return Reply<T>(value, &std::free);
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_window_t rootOf(xcb_connection_t* c) {
    return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
}

// only_if_exists is 0, so the server creates a missing atom. XCB_ATOM_NONE comes back only when
// the request itself fails.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    const auto answer = reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(qstrlen(name)), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// longs counts 32-bit units, not bytes: 4096 reads up to 16 KiB. A longer value is cut short
// without an error.
Reply<xcb_get_property_reply_t> property(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type, uint32_t longs) {
    return reply(
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, longs), nullptr));
}

// A property of 32-bit values (windows, atoms).
QList<uint32_t> values(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    QList<uint32_t> windows;
    const auto value = property(c, window, name, type, 4096);
    // The format check keeps a property of any other shape from being read as 32-bit values.
    if (!value || value->format != 32)
        return windows;
    const auto* ids = static_cast<const uint32_t*>(xcb_get_property_value(value.get()));
    // The value length is in bytes, so 12 bytes give three values.
    const auto count = xcb_get_property_value_length(value.get()) / 4;
    for (int i = 0; i < count; ++i)
        windows.append(ids[i]);
    return windows;
}

std::optional<QString> text(
    xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
    const auto value = property(c, window, name, type, 1024);
    // An empty value counts as absent, so frontToBack's fallback from _NET_WM_NAME to WM_NAME also
    // happens for an empty title.
    if (!value || value->format != 8 || xcb_get_property_value_length(value.get()) == 0)
        return std::nullopt;
    const auto* bytes = static_cast<const char*>(xcb_get_property_value(value.get()));
    const auto length = xcb_get_property_value_length(value.get());
    // STRING properties are Latin-1 by the ICCCM; any other type, such as UTF8_STRING, is read as
    // UTF-8.
    return type == XCB_ATOM_STRING ? QString::fromLatin1(bytes, length)
                                   : QString::fromUtf8(bytes, length);
}

// WM_CLASS holds "instance\0class\0": the class names the program.
std::optional<QString> programClass(xcb_connection_t* c, xcb_window_t window) {
    const auto value = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 256);
    if (!value || value->format != 8)
        return std::nullopt;
    // Null bytes separate the two names: "term\0Term\0" splits into "term" and "Term", and "Term"
    // is returned.
    const auto parts
        = QString::fromLatin1(static_cast<const char*>(xcb_get_property_value(value.get())),
            xcb_get_property_value_length(value.get()))
              .split(QChar(0), Qt::SkipEmptyParts);
    return parts.size() >= 2 ? std::optional(parts[1]) : std::nullopt;
}

// A running manager's check window names itself; a property left on the root by a manager that
// has ended names a window that is gone.
bool managerRunning(xcb_connection_t* c) {
    const auto checkAtom = atom(c, "_NET_SUPPORTING_WM_CHECK");
    // The root's _NET_SUPPORTING_WM_CHECK names the check window, which must carry the same
    // property naming itself.
    const auto check = values(c, rootOf(c), checkAtom, XCB_ATOM_WINDOW);
    if (check.isEmpty())
        return false;
    const auto self = values(c, check.first(), checkAtom, XCB_ATOM_WINDOW);
    return !self.isEmpty() && self.first() == check.first();
}

// The window's ancestor that is a child of the root: the top-level window (or a manager's frame)
// holding it.
xcb_window_t topLevelOf(xcb_connection_t* c, xcb_window_t window) {
    const auto root = rootOf(c);
    // Climbs with one query_tree round trip per level. It stops at the child of the root, and
    // returns the current window when a query fails or the window has no parent.
    for (;;) {
        const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            return window;
        window = tree->parent;
    }
}

// The managed window that holds `window`: the focus may sit on a child of it; the manager's frame
// holds it in turn.
std::optional<xcb_window_t> clientHolding(xcb_connection_t* c, xcb_window_t window) {
    const auto root = rootOf(c);
    const auto clients = values(c, root, atom(c, "_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    // Checked from the window upward: a listed window is returned at once. Reaching the root, or a
    // failed query, means no managed window holds it.
    while (window != root && window != XCB_WINDOW_NONE) {
        if (clients.contains(window))
            return window;
        const auto tree = reply(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree)
            return std::nullopt;
        window = tree->parent;
    }
    return std::nullopt;
}

// QMargins takes left, top, right, bottom, so the stored order is shuffled: stored values 4, 4,
// 28, 4 become left 4, top 28, right 4, bottom 4.
std::optional<QMargins> extentsOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name) {
    const auto extents = values(c, window, name, XCB_ATOM_CARDINAL);
    // Any count other than four counts as not published.
    if (extents.size() != 4)
        return std::nullopt;
    // Stored as left, right, top, bottom.
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}

} // namespace

namespace X11Windows {

bool available() {
    auto* c = connection();
    // A connection that has already failed counts as no display.
    return c && !xcb_connection_has_error(c);
}

QList<Window> frontToBack() {
    QList<Window> windows;
    auto* c = connection();
    if (!c)
        return windows;
    const auto root = rootOf(c);
    const auto pidAtom = atom(c, "_NET_WM_PID");
    const auto nameAtom = atom(c, "_NET_WM_NAME");
    const auto utf8 = atom(c, "UTF8_STRING");
    const auto typeAtom = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t hiddenTypes[] = {atom(c, "_NET_WM_WINDOW_TYPE_DOCK"),
        atom(c, "_NET_WM_WINDOW_TYPE_DESKTOP"), atom(c, "_NET_WM_WINDOW_TYPE_SPLASH")};

    // Per EWMH the stacking list runs bottom to top, so it is read backwards to put the front
    // window first.
    const auto stacking = values(c, root, atom(c, "_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW);
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const auto id = *it;
        const auto attributes
            = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
        const auto geometry = reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr));
        // The geometry's position is relative to the parent, which is often a manager's frame.
        // Translating the point 0,0 to the root gives the position on the screen.
        const auto origin = reply(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr));
        if (!attributes || !geometry || !origin)
            continue; // gone meanwhile
        Window window;
        window.id = id;
        window.bounds = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        // The pid is taken only when the property holds exactly one 32-bit value.
        if (const auto pid = property(c, id, pidAtom, XCB_ATOM_CARDINAL, 1);
            pid && pid->format == 32 && xcb_get_property_value_length(pid.get()) == 4)
            window.pid = *static_cast<const uint32_t*>(xcb_get_property_value(pid.get()));
        window.app = programClass(c, id);
        window.title = text(c, id, nameAtom, utf8);
        if (!window.title)
            window.title = text(c, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        const auto types = values(c, id, typeAtom, XCB_ATOM_ATOM);
        const bool hiddenType = std::any_of(std::begin(hiddenTypes), std::end(hiddenTypes),
            [&](xcb_atom_t type) { return types.contains(type); });
        // Dock, desktop and splash windows stay in the list, only with shown set to false.
        window.shown = attributes->map_state == XCB_MAP_STATE_VIEWABLE && !hiddenType;
        windows.append(window);
    }
    return windows;
}

std::optional<quint32> activeWindow() {
    auto* c = connection();
    if (!c)
        return std::nullopt;
    const auto active = values(c, rootOf(c), atom(c, "_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A None value means no window is active, the same as a missing property.
    if (active.isEmpty() || active.first() == XCB_WINDOW_NONE)
        return std::nullopt;
    return active.first();
}

std::optional<quint32> inputFocus() {
    auto* c = connection();
    if (!c)
        return std::nullopt;
    const auto answer = reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!answer)
        return std::nullopt;
    const auto focus = answer->focus;
    // Focus on no window, on PointerRoot or on the root gives 0: the focus is known but sits on no
    // window. nothing is kept for a missing connection or a failed query.
    if (focus == XCB_WINDOW_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == rootOf(c))
        return 0;
    return focus;
}

std::optional<quint32> programWindowHolding(quint32 id) {
    auto* c = connection();
    // None and the root belong to no program window.
    if (!c || id == XCB_WINDOW_NONE || id == rootOf(c))
        return std::nullopt;
    // With a manager, the answer is the managed client, not its frame; without one, it is the
    // child of the root.
    if (managerRunning(c))
        return clientHolding(c, id);
    return topLevelOf(c, id);
}

bool giveKeyboardTo(quint32 id) {
    auto* c = connection();
    if (!c)
        return false;
    const auto attributes
        = reply(xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr));
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return false;
    // Focused here first: a window of ours that closes now, while the manager has yet to handle
    // the request below, leaves the keyboard where it goes rather than to no window.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
    // Without a manager, or when no managed window holds the id, the top-level window is raised
    // directly instead.
    const auto client = managerRunning(c) ? clientHolding(c, id) : std::nullopt;
    if (client) {
        // Asked as a taskbar asks on the user's behalf, which managers honour.
        constexpr uint32_t kSourcePager = 2;
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = *client;
        event.type = atom(c, "_NET_ACTIVE_WINDOW");
        event.data.data32[0] = kSourcePager;
        event.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the root with substructure redirect so that the manager, which selects that mask
        // on the root, receives it.
        xcb_send_event(c, 0, rootOf(c),
            XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&event));
    } else {
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, topLevelOf(c, id), XCB_CONFIG_WINDOW_STACK_MODE, &above);
    }
    xcb_flush(c);
    return true;
}

void stackDirectlyAbove(quint32 id, quint32 below) {
    auto* c = connection();
    // With a manager, this does nothing.
    if (!c || managerRunning(c))
        return;
    // X requires the sibling to share the window's parent, so `below` is replaced by its ancestor
    // that is a child of the root.
    const uint32_t values[] = {topLevelOf(c, below), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(c, id, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    xcb_flush(c);
}

bool anotherProgramShownOver(quint32 id) {
    const auto ownPid = QCoreApplication::applicationPid();
    const auto windows = frontToBack();
    // In front-to-back order, every entry before the window's own is in front of it.
    const auto below = std::find_if(
        windows.begin(), windows.end(), [id](const Window& window) { return window.id == id; });
    if (below == windows.end())
        return false;
    // The frame's room is added, so a window that covers only the title bar still counts. Without
    // published extents, the bare bounds are used.
    const auto area = below->bounds.marginsAdded(publishedFrameExtents(id).value_or(QMargins()));
    return std::any_of(windows.begin(), below, [&](const Window& window) {
        // Hidden windows and this process's own windows never count, however they overlap.
        return window.shown && window.pid != ownPid && window.bounds.intersects(area);
    });
}

void makeTransientForGroup(quint32 id) {
    auto* c = connection();
    if (!c)
        return;
    // A transient for the root window stands for one of its whole group (WM_HINTS' window group).
    const xcb_window_t root = rootOf(c);
    // REPLACE overwrites any WM_TRANSIENT_FOR already set on the window.
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &root);
    xcb_flush(c);
}

void askForAttention(quint32 id, bool asking) {
    auto* c = connection();
    if (!c)
        return;
    // WM_HINTS: flags, input, initial state, icon pixmap, icon window, icon x, icon y, icon mask,
    // window group. The toolkit keeps the others; only the urgency flag changes.
    constexpr uint32_t kUrgency = 1u << 8;
    constexpr int kFields = 9;
    // A missing WM_HINTS, or one of another shape, reads as empty. Padding to nine zero fields
    // then writes hints whose only set flag is urgency.
    auto hints = values(c, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS);
    hints.resize(kFields, 0);
    // Only bit 8 of the flags changes: flags 0x3 become 0x103 when asking and stay 0x3 when not.
    hints[0] = asking ? hints[0] | kUrgency : hints[0] & ~kUrgency;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32,
        kFields, hints.constData());
    xcb_flush(c);
}

std::optional<QPoint> pointer() {
    auto* c = connection();
    if (!c)
        return std::nullopt;
    // The position is relative to the first screen's root window.
    const auto answer = reply(xcb_query_pointer_reply(c, xcb_query_pointer(c, rootOf(c)), nullptr));
    if (!answer)
        return std::nullopt;
    return QPoint(answer->root_x, answer->root_y);
}

std::optional<QMargins> frameExtents(quint32 id) {
    auto* c = connection();
    if (!c)
        return std::nullopt;
    // With no manager there is no frame, so zero margins are returned rather than nothing.
    if (!managerRunning(c))
        return QMargins();
    if (const auto known = publishedFrameExtents(id))
        return known;
    const auto name = atom(c, "_NET_FRAME_EXTENTS");
    const auto root = rootOf(c);
    const auto request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    // The manager is asked only when it lists _NET_REQUEST_FRAME_EXTENTS in _NET_SUPPORTED;
    // otherwise no answer would come.
    if (!values(c, root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(request))
        return std::nullopt;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = request;
    xcb_send_event(c, 0, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char*>(&event));
    xcb_flush(c);
    // An idle manager answers at once; a busy one is not waited for long.
    for (int attempt = 0; attempt < 25; ++attempt) {
        if (const auto answer = extentsOf(c, id, name))
            return answer;
        // 25 tries with 4 ms sleeps wait about 100 ms at most, plus the round trips, blocking the
        // calling thread.
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
    return std::nullopt;
}

std::optional<QMargins> publishedFrameExtents(quint32 id) {
    auto* c = connection();
    // Reads only what the window already carries, without asking the manager and without waiting.
    return c ? extentsOf(c, id, atom(c, "_NET_FRAME_EXTENTS")) : std::nullopt;
}

QImage grab(quint32 id) {
    auto* screen = QGuiApplication::primaryScreen();
    // The available check keeps a grab from being attempted without a working X connection.
    if (!screen || !available())
        return {};
    // The id is passed as a native window id, so any X window can be grabbed, not only one of this
    // application's windows.
    return screen->grabWindow(WId(id)).toImage();
}

} // namespace X11Windows
