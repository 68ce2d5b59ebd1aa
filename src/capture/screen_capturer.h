#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "platform/x11_windows.h"

class QImage;

// What a window picture shows: the window's program and title, and where the mouse was, as
// fractions of the window's width and height (absent when it was outside).
struct CaptureInfo {
    std::optional<QString> app;
    std::optional<QString> window;
    std::optional<double> cursorX;
    std::optional<double> cursorY;
    bool operator==(const CaptureInfo&) const = default;
};

// Pictures of the window in front, with the mouse position marked, for screenshots and pins.
namespace ScreenCapturer {

using Completion = std::function<void(std::optional<CaptureInfo>)>;

// Takes the picture into the PNG file and calls `completion` later on the GUI thread, with
// nothing when no picture was written. The window is chosen and read on the GUI thread; the
// marker and the file are made off it.
void captureFrontWindow(const QString& path, Completion completion);

// The window to capture: the program in front's first window that qualifies, else the first
// one of another program; never one of `ownPid`'s. A window qualifies when it is shown and
// both wider and taller than 80 pixels. Absent when none does: the whole screen is taken.
std::optional<X11Windows::Window> pickWindow(
    const QList<X11Windows::Window>& frontToBack, std::optional<quint32> active, qint64 ownPid);

// A red circle around the mouse position (fractions of the image's size): radius
// max(width / 70, 18) pixels, a light fill and a strong outline max(radius / 5, 3) wide.
void drawCursorMarker(QImage& image, double relX, double relY);
double markerRadius(int imageWidth);

} // namespace ScreenCapturer

// How screenshots and pins get their pictures; tests put stand-ins here.
struct WindowCapturer {
    // Whether pictures of windows can be had at all (an X display is reachable).
    std::function<bool()> available;
    std::function<void(const QString& path, ScreenCapturer::Completion)> capture;

    static WindowCapturer standard();
};
