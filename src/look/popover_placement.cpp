#include "look/popover_placement.h"

#include <algorithm>

#include <QEvent>
#include <QList>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace PopoverPlacement {
namespace {

const QString kFollowerName = QStringLiteral("popoverFollower");

// The start of a span of `length` kept inside [low, high] when it fits, else at `low`.
int clampedStart(int start, int length, int low, int high) {
    return std::max(low, std::min(start, high - length + 1));
}

// Places its popover beside the anchor each time the popover's size changes or it is shown.
class Follower : public QObject {
public:
    explicit Follower(QWidget& popover)
        : QObject(&popover) {
        setObjectName(kFollowerName);
        popover.installEventFilter(this);
    }

    void setAnchor(QWidget& anchor, int gap, Align align) {
        m_anchor = &anchor;
        m_gap = gap;
        m_align = align;
    }

    void place(QWidget& popover) {
        look();
        popover.move(within(m_anchorRect, popover.size(), m_gap, m_align, m_windowRect, m_screen));
    }

    int room(const QWidget& popover) {
        look();
        return roomWithin(
            m_anchorRect, m_gap, m_windowRect, m_screen, popover.minimumSizeHint().height());
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            place(*static_cast<QWidget*>(watched));
        return false;
    }

private:
    // Where the anchor, its window and its screen's free area are. While the anchor is hidden (its
    // row rebuilt and the new one not shown yet), the place where an anchor was last seen stands.
    void look() {
        if (!m_anchor || (m_seen && !m_anchor->isVisible()))
            return;
        m_seen = true;
        m_anchorRect = QRect(m_anchor->mapToGlobal(QPoint(0, 0)), m_anchor->size());
        const auto* window = m_anchor->window();
        m_windowRect = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
        const auto* screen = m_anchor->screen();
        m_screen = screen ? screen->availableGeometry() : QRect();
    }

    QPointer<QWidget> m_anchor;
    int m_gap = 0;
    Align m_align = Align::left;
    bool m_seen = false;
    QRect m_anchorRect;
    QRect m_windowRect;
    QRect m_screen;
};

Follower* followerOf(const QWidget& popover) {
    return static_cast<Follower*>(
        popover.findChild<QObject*>(kFollowerName, Qt::FindDirectChildrenOnly));
}

} // namespace

QPoint within(const QRect& anchor, QSize size, int gap, Align align, const QRect& window,
    const QRect& screen) {
    // The window bounds the popover where it can hold it, the screen's free area otherwise.
    QList<QRect> areas;
    if (screen.isValid()) {
        if (const auto visible = window.intersected(screen); !visible.isEmpty())
            areas.append(visible);
        areas.append(screen);
    } else {
        areas.append(window);
    }
    const auto holds = [&](const QRect& area) {
        return size.width() <= area.width() && size.height() <= area.height();
    };

    const int wantedX
        = align == Align::center ? anchor.center().x() - size.width() / 2 : anchor.left();
    const int below = anchor.bottom() + 1 + gap;
    const int above = anchor.top() - gap - size.height();
    for (const auto& area : std::as_const(areas)) {
        if (!holds(area))
            continue;
        const int x = clampedStart(wantedX, size.width(), area.left(), area.right());
        if (below + size.height() - 1 <= area.bottom())
            return {x, below};
        if (above >= area.top())
            return {x, above};
    }
    // No side has room: over the anchor, at the edge of the first area that holds it.
    const auto holding = std::find_if(areas.cbegin(), areas.cend(), holds);
    const auto& area = holding != areas.cend() ? *holding : areas.constLast();
    return {clampedStart(wantedX, size.width(), area.left(), area.right()),
        clampedStart(below, size.height(), area.top(), area.bottom())};
}

int roomWithin(
    const QRect& anchor, int gap, const QRect& window, const QRect& screen, int smallest) {
    const auto beside = [&](const QRect& area) {
        const int below = area.bottom() - anchor.bottom() - gap;
        const int above = anchor.top() - gap - area.top();
        return std::max({below, above, 0});
    };
    if (!screen.isValid())
        return beside(window);
    const auto visible = window.intersected(screen);
    const int inWindow = visible.isEmpty() ? 0 : beside(visible);
    return inWindow >= smallest ? inWindow : beside(screen);
}

void follow(QWidget& popover, QWidget& anchor, int gap, Align align) {
    auto* follower = followerOf(popover);
    if (!follower)
        follower = new Follower(popover);
    follower->setAnchor(anchor, gap, align);
    follower->place(popover);
}

int room(const QWidget& popover) {
    if (auto* follower = followerOf(popover))
        return follower->room(popover);
    const auto* screen = popover.screen();
    return screen ? screen->availableGeometry().height() : QWIDGETSIZE_MAX;
}

} // namespace PopoverPlacement
