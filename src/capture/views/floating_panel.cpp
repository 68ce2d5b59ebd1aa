/*
 * Wraps one content widget in a frameless, always-on-top tool window that never takes the keyboard
 * focus, and places that window on the primary screen's free area. The constructor puts the
 * content in a layout with no margins, takes the focus from every child and sizes the window to
 * fit the content. Both placement methods read the panel's current width, so call them only after
 * the constructor has sized it.
 */
#include "capture/views/floating_panel.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr int kTopGap = 12;
constexpr int kRightGap = 16;

} // namespace

FloatingPanel::FloatingPanel(QWidget* content)
    : QWidget(nullptr,
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus)
    , m_content(content) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    // No control inside may take the keyboard from the application in front.
    for (auto* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    adjustSize();
}

void FloatingPanel::placeTopCentre() {
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        const auto area = screen->availableGeometry();
        move(area.center().x() - width() / 2, area.top() + kTopGap);
    }
}

void FloatingPanel::placeTopRight() {
    if (const auto* screen = QGuiApplication::primaryScreen()) {
        const auto area = screen->availableGeometry();
        // area.right() is the last pixel column, so 1 is added back. On a 1920-wide area starting
        // at 0, right() is 1919, and a 300-wide panel lands at x = 1920 - 300 - 16 = 1604.
        move(area.right() + 1 - width() - kRightGap, area.top() + kTopGap);
    }
}
