#pragma once

#include <optional>

#include <QImage>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QString>

// The windows of all programs on the X11 display the application runs on, as the window manager
// publishes them. Without an X display (Wayland without XWayland, offscreen) there are none.
namespace X11Windows {

// Whether an X display is reachable: this stands for screen-capture access.
bool available();

struct Window {
    quint32 id = 0;
    QRect bounds; // in root (global) pixels, without the window manager's frame
    std::optional<qint64> pid; // _NET_WM_PID, when the program sets it
    std::optional<QString> app; // the class part of WM_CLASS
    std::optional<QString> title; // _NET_WM_NAME, else WM_NAME
    bool shown = false; // mapped, and not a dock, panel or desktop
    bool operator==(const Window&) const = default;
};

// The managed windows, front to back (_NET_CLIENT_LIST_STACKING).
QList<Window> frontToBack();
// The window that has the focus (_NET_ACTIVE_WINDOW); absent when none does.
std::optional<quint32> activeWindow();
// The window that has the X input focus, where typing goes whatever any manager publishes; 0 when
// typing reaches no window of its own (no focus, the pointer's root, the root itself: where the
// focus reverts when the window that had it closes and no one hands it on). Absent without a
// display.
std::optional<quint32> inputFocus();
// The window of a program that holds `id` (focus may sit on a child of it): the window the manager
// manages, or without a manager the top-level one. Absent for windows of no program (the root, a
// manager's own) and without a display.
std::optional<quint32> programWindowHolding(quint32 id);
// Hands the keyboard to a window of another program, as a taskbar does when the user picks it:
// typing reaches it at once, and the window manager, when one runs, raises it and counts it as
// the active window; without one it is raised directly. False when there is no display or the
// window is no longer shown.
bool giveKeyboardTo(quint32 id);
// Stacks a top-level window that is not shown yet directly over `below`: under whatever lies over
// `below`. Only without a window manager, which otherwise stacks new windows itself; nothing
// without a display.
void stackDirectlyAbove(quint32 id, quint32 below);
// Whether a shown window of another program lies in front of the managed window `id`, over its
// frame (in part), as the window manager stacks them. False without a manager or a display.
bool anotherProgramShownOver(quint32 id);
// Makes a shown top-level window a transient of its whole group, the application's windows: the
// window manager keeps it in front of each of them, whichever the user raises. Nothing without a
// display.
void makeTransientForGroup(quint32 id);
// Asks for the user's attention for the top-level window, as a taskbar shows it (the urgency
// hint), or stops asking. Nothing without a display.
void askForAttention(quint32 id, bool asking);
// The mouse position in root pixels; absent without a display.
std::optional<QPoint> pointer();
// The room the window manager's frame takes round the window (_NET_FRAME_EXTENTS). A window not
// shown yet has the manager asked first (_NET_REQUEST_FRAME_EXTENTS), and its answer is awaited
// for a moment. No room without a window manager; absent without an X display or when the
// manager does not say.
std::optional<QMargins> frameExtents(quint32 id);
// The room as the manager last published it, without asking; absent when none has.
std::optional<QMargins> publishedFrameExtents(quint32 id);
// What the screen shows inside the window (id 0: the whole screen); a null image when it
// cannot be read.
QImage grab(quint32 id);

} // namespace X11Windows
