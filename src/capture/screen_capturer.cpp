/*
 * Chooses a window from the X11 front-to-back list, grabs it on the GUI thread and records its
 * program, its title and the pointer's relative position. A background task then draws the marker
 * and writes the PNG. The completion gets the info only if the file was saved. A failed grab is
 * reported through `later`, so the caller is never called back during its own request.
 */
#include "capture/screen_capturer.h"

#include <algorithm>

#include <QCoreApplication>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QPainter>
#include <QtConcurrent>

#include "library/background_pool.h"
#include "library/when_finished.h"

namespace ScreenCapturer {

namespace {

constexpr int kSmallestSide = 80;

bool qualifies(const X11Windows::Window& window) {
    // Strictly greater: an 80-pixel-wide window does not qualify.
    return window.shown && window.bounds.width() > kSmallestSide
        && window.bounds.height() > kSmallestSide;
}

// Calls the completion from the event loop, never from inside the request.
void later(Completion completion, std::optional<CaptureInfo> info) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [completion = std::move(completion), info] { completion(info); }, Qt::QueuedConnection);
}

} // namespace

std::optional<X11Windows::Window> pickWindow(
    const QList<X11Windows::Window>& frontToBack, std::optional<quint32> active, qint64 ownPid) {
    const auto isOwn = [ownPid](const X11Windows::Window& window) { return window.pid == ownPid; };
    // An absent active id, or one missing from the list, leaves front at the end and goes to the
    // fallback.
    const auto front = std::find_if(frontToBack.begin(), frontToBack.end(),
        [&](const X11Windows::Window& window) { return active == window.id; });
    if (front != frontToBack.end() && !isOwn(*front)) {
        // The program in front: its first window that qualifies (the one with the focus may be
        // a small tool window). A window whose program is unknown stands for itself.
        for (const auto& window : frontToBack) {
            // A front window with pid 0 matches only itself by id.
            const bool sameProgram = front->pid ? window.pid == front->pid : window.id == front->id;
            if (sameProgram && qualifies(window))
                return window;
        }
    }
    // Also reached when the front program is this one or none of its windows qualifies.
    for (const auto& window : frontToBack) {
        if (!isOwn(window) && qualifies(window))
            return window;
    }
    return std::nullopt;
}

double markerRadius(int imageWidth) {
    // Width 1400 gives 20 pixels; width 700 gives 10, raised to 18.
    return std::max(imageWidth / 70.0, 18.0);
}

void drawCursorMarker(QImage& image, double relX, double relY) {
    const auto radius = markerRadius(image.width());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgbF(1.0f, 0.1f, 0.1f, 0.2f));
    // For radius 20 the outline is 4 pixels wide; below radius 15 it stays at 3.
    painter.setPen(QPen(QColor::fromRgbF(1.0f, 0.1f, 0.1f, 0.95f), std::max(radius / 5, 3.0)));
    painter.drawEllipse(QPointF(relX * image.width(), relY * image.height()), radius, radius);
}

void captureFrontWindow(const QString& path, Completion completion) {
    const auto window = pickWindow(
        X11Windows::frontToBack(), X11Windows::activeWindow(), QCoreApplication::applicationPid());
    auto image = X11Windows::grab(window ? window->id : 0);
    if (image.isNull()) {
        later(std::move(completion), std::nullopt);
        return;
    }
    CaptureInfo info;
    // Without a chosen window, the whole image counts as the bounds, so the pointer is measured
    // from its top-left corner.
    QRect bounds(QPoint(0, 0), image.size());
    if (window) {
        info.app = window->app;
        info.window = window->title;
        bounds = window->bounds;
    }
    const auto mouse = X11Windows::pointer();
    if (mouse && bounds.width() > 0 && bounds.height() > 0 && bounds.contains(*mouse)) {
        // Pointer (500, 300) in bounds at (400, 200) sized 1000×500 gives 0.1 and 0.2.
        info.cursorX = double(mouse->x() - bounds.x()) / bounds.width();
        info.cursorY = double(mouse->y() - bounds.y()) / bounds.height();
    }

    const auto written = QtConcurrent::run(BackgroundPool::instance(), [image = std::move(image), info, path]() mutable {
        if (info.cursorX && info.cursorY) {
            // Converted first, so the painter draws into a 32-bit format with alpha whatever
            // format the grab returned.
            image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            drawCursorMarker(image, *info.cursorX, *info.cursorY);
        }
        const bool saved = image.save(path, "PNG");
        if (!saved)
            QFile::remove(path); // no half-written picture stays behind
        return saved;
    });
    // The info goes out only when the file was saved, otherwise the completion gets nothing.
    whenFinished(written, QCoreApplication::instance(),
        [completion = std::move(completion), info](
            bool saved) { completion(saved ? std::optional(info) : std::nullopt); });
}

} // namespace ScreenCapturer

WindowCapturer WindowCapturer::standard() {
    // The standard pair: the X display check and the front-window capture.
    return {&X11Windows::available, &ScreenCapturer::captureFrontWindow};
}
