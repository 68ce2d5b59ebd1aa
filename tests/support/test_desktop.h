#pragma once

#include <QProcess>
#include <QRect>

// The test display dressed as a desktop for the length of an object, and bare again after it.
namespace TestDesktop {

// A window manager (openbox, "Clearlooks" frames) managing the display. A free area, when given,
// is what the manager leaves to windows (as panels would); else the whole screen.
class WindowManager {
public:
    explicit WindowManager(const QRect& freeArea = {});
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Started, managing the display and mapping the windows shown from now on, and its free
    // area seen by the application.
    bool running() const { return m_running; }
    // Stopped, the manager answers nothing until it goes on, as one far too busy to.
    void setStopped(bool stopped);

private:
    QProcess m_process;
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
