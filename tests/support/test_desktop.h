#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QProcess>
#include <QRect>
#include <QString>

class QWidget;

// The test display dressed as a desktop for the length of an object, and bare again after it.
namespace TestDesktop {

// How long the display, its window manager and the application's windows on it may take to do
// what a test waits for (show a window, hand on the keyboard, handle a key or a click) on a
// machine with every core busy.
constexpr int patienceMs = 30000;

// Whether the window becomes the application's active one with the X input focus on it, within
// the display's patience.
bool hasTheKeyboard(const QWidget& window);

// A rectangle of the screen as "x,y widthxheight", for failure messages.
std::string text(const QRect& rect);

// The window's frame as the X server shows it: the window among the managed ones, grown by the
// room its manager publishes. Absent while no manager frames it.
std::optional<QRect> frameOnScreen(quint32 window);
// A frame for failure messages, or "not framed".
std::string text(const std::optional<QRect>& frame);

// Whether the top-level window (or the manager's frame) holding `upper` lies in front of the one
// holding `lower` in the X server's stacking order, which is what the screen shows where they meet.
bool stackedAbove(quint32 upper, quint32 lower);

// Whether the window asks for the user's attention, as a taskbar reads it: the manager shows it
// as demanding attention, or its urgency hint is set.
bool demandsAttention(quint32 window);

// A window manager (openbox, with the frames of `theme`) managing the display. A free area, when
// given, is what the manager leaves to windows (as panels would); else the whole screen.
class WindowManager {
public:
    explicit WindowManager(
        const QRect& freeArea = {}, const QString& theme = QStringLiteral("Clearlooks"));
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Started, managing the display and mapping the windows shown from now on, and its free
    // area seen by the application.
    bool running() const { return m_running; }
    // Once the manager has handled every request made of it before (an activation one asked
    // for): it shows a title given to the window now, a window it manages; false when it does
    // not within a generous wait.
    bool caughtUp(quint32 window) const;
    // Stopped, the manager answers nothing until it goes on, as one far too busy to.
    void setStopped(bool stopped);
    // Another openbox, with the frames of `theme` and the same free area, takes the display over
    // (as "openbox --replace" does) and this one ends; true once the new one runs as above.
    bool replace(const QString& theme);

private:
    bool start(const QString& theme, const QStringList& options);
    bool settles() const;

    QRect m_area;
    std::unique_ptr<QProcess> m_process;
    bool m_running = false;
};

// The screen's free area (_NET_WORKAREA) set on a display with no window manager, as a panel
// program would.
class FreeArea {
public:
    explicit FreeArea(const QRect& area);
    ~FreeArea();
    FreeArea(const FreeArea&) = delete;
    FreeArea& operator=(const FreeArea&) = delete;

    // Seen by the application.
    bool applied() const { return m_applied; }

private:
    bool m_applied = false;
};

} // namespace TestDesktop
