/*
 * Renders widgets offscreen into images for people to look at, and checks simple pixel traits of
 * those images. grab flushes pending layouts before grabbing, and grabAt fixes the width first so
 * that height-for-width widgets get their real height. Sheet collects labelled images and composes
 * them into one PNG under folder().
 */
#include "support/snapshot.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QLayout>
#include <QPainter>
#include <QWidget>

#include "look/theme.h"

namespace Snapshot {

void useTheme() {
    // The static initialiser runs only on the first call, so fonts are registered and the theme
    // applied once per process; it dereferences qApp, so an application object must already exist.
    static const bool applied = [] {
        Theme::registerFonts();
        Theme::apply(*qApp);
        return true;
    }();
    Q_UNUSED(applied);
}

QImage grab(QWidget* widget) {
    // Nested layouts settle through posted events.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (auto* layout = widget->layout())
        layout->activate();
    // A widget that a test has already resized keeps its size; any other widget takes the larger
    // of its size hint and its minimum size hint in each dimension.
    if (!widget->testAttribute(Qt::WA_Resized))
        widget->resize(widget->sizeHint().expandedTo(widget->minimumSizeHint()));
    widget->ensurePolished();
    return widget->grab().toImage();
}

QImage grabAt(QWidget* widget, int width) {
    // A provisional height of 10 sets the width before layouts are flushed, so heightForWidth
    // answers for that width. A result of 0 or less falls back to the size hint's height, and
    // because the widget is then marked as resized, grab keeps this size.
    widget->resize(width, 10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const int height = widget->heightForWidth(width);
    widget->resize(width, height > 0 ? height : widget->sizeHint().height());
    return grab(widget);
}

void setHovered(QWidget* widget, bool hovered) {
    if (hovered) {
        const QPointF inside(1, 1);
        // The event is delivered straight to the widget at local point (1,1); no real pointer
        // moves.
        QEnterEvent event(inside, inside, widget->mapToGlobal(inside));
        QCoreApplication::sendEvent(widget, &event);
    } else {
        QEvent event(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &event);
    }
}

bool showsSheetFrame(const QImage& image) {
    // Smaller pictures have no room for the sample point 4 pixels in from the bottom-left corner.
    if (image.width() < 10 || image.height() < 10)
        return false;
    // Each channel may differ by up to 8, which allows small rendering differences; alpha is not
    // compared.
    const auto near = [&image](const QPoint& at, const QColor& wanted) {
        const auto colour = image.pixelColor(at);
        return std::abs(colour.red() - wanted.red()) <= 8
            && std::abs(colour.green() - wanted.green()) <= 8
            && std::abs(colour.blue() - wanted.blue()) <= 8;
    };
    const QPoint last(image.width() - 1, image.height() - 1);
    for (const auto& corner : {QPoint(0, 0), last, QPoint(0, last.y()), QPoint(last.x(), 0)}) {
        if (!near(corner, Theme::border()))
            return false;
    }
    // The sample point is (4, height − 5); for a 100×60 picture that is (4, 55).
    return near(QPoint(4, last.y() - 4), Theme::card());
}

QString folder() {
    const auto path = QCoreApplication::applicationDirPath() + QStringLiteral("/snapshots");
    QDir().mkpath(path);
    return path;
}

QString save(const QImage& image, const QString& name) {
    const auto path = folder() + u'/' + name + QStringLiteral(".png");
    image.save(path);
    return path;
}

void Sheet::add(const QString& label, QWidget* widget) {
    add(label, grab(widget));
}

void Sheet::add(const QString& label, const QImage& image) {
    m_rows.append({label, image});
}

QString Sheet::save(const QString& name) const {
    constexpr int labelWidth = 220;
    constexpr int gap = 12;
    int width = 0;
    int height = gap;
    for (const auto& [label, image] : m_rows) {
        // Sizes are in device-independent pixels, so a picture grabbed at a device pixel ratio of
        // 2 is drawn at its logical size.
        const auto size = image.deviceIndependentSize().toSize();
        width = std::max(width, labelWidth + size.width() + 2 * gap);
        // Each row is at least 18 high for its label, plus a gap. For example, rows 40 and 10 high
        // give a height of 12 + 52 + 30 = 94.
        height += std::max(size.height(), 18) + gap;
    }
    // A width of at least 1 keeps a sheet with no rows a valid 1×12 image.
    QImage sheet(std::max(width, 1), height, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Theme::page());
    QPainter painter(&sheet);
    painter.setFont(Theme::text(12));
    int y = gap;
    for (const auto& [label, image] : m_rows) {
        const auto size = image.deviceIndependentSize().toSize();
        const int rowHeight = std::max(size.height(), 18);
        painter.setPen(Theme::inkFaint());
        painter.drawText(QRect(gap, y, labelWidth - gap, rowHeight), Qt::AlignVCenter, label);
        // Labels fill the span from x = 12 to 220, and each picture starts at x = 220.
        painter.drawImage(QRect(QPoint(labelWidth, y), size), image);
        y += rowHeight + gap;
    }
    painter.end();
    return Snapshot::save(sheet, name);
}

} // namespace Snapshot
