/*
 * Lays out child items in wrapping lines for FlowRow. The static measure and place use the same
 * wrapping rule, so the height asked for at a width matches where setGeometry later puts the
 * items. Both work on sizes alone and need no layout. The layout's own calls collect the size
 * hints of its non-empty items. They measure them for height-for-width and the size hint, and
 * place them when Qt hands the layout its rectangle.
 */
#include "look/flow_row.h"

#include <algorithm>

#include <QWidget>

FlowRow::FlowRow(int spacing, QWidget* parent)
    : QLayout(parent)
    , m_spacing(spacing) {
    // No margins: the layout's rectangle is the area the items fill, edge to edge.
    setContentsMargins(0, 0, 0, 0);
}

FlowRow::~FlowRow() {
    // The layout owns its items and deletes them with itself.
    qDeleteAll(m_items);
}

// Example: widths 300, 300 and 300 at width 800 with spacing 10. x becomes 310, then 620; 620 +
// 300 passes 800, so the third item wraps and the height is two line heights plus 10. An empty
// list gives 0.
int FlowRow::measure(const QList<QSize>& sizes, int width, int spacing) {
    int x = 0, y = 0, lineHeight = 0;
    for (const auto& size : sizes) {
        // The spacing after the previous item counts towards the test.
        if (x > 0 && x + size.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    return y + lineHeight;
}

QList<QRect> FlowRow::place(
    const QList<QSize>& sizes, const QRect& bounds, int spacing, Qt::Alignment onLine) {
    QList<QRect> frames;
    int x = bounds.left(), y = bounds.top(), lineHeight = 0;
    qsizetype lineStart = 0;
    const auto finishLine = [&] {
        if (onLine & Qt::AlignVCenter) {
            for (auto i = lineStart; i < frames.size(); ++i)
                frames[i].moveTop(y + (lineHeight - frames[i].height()) / 2);
        }
        lineStart = frames.size();
    };
    // QRect::right() is the last pixel inside; the edge is one past it.
    const int rightEdge = bounds.left() + bounds.width();
    for (const auto& size : sizes) {
        // The x > bounds.left() test keeps an item wider than the bounds on a line of its own,
        // rather than wrapping before it onto an empty line.
        if (x + size.width() > rightEdge && x > bounds.left()) {
            finishLine();
            x = bounds.left();
            y += lineHeight + spacing;
            lineHeight = 0;
        }
        frames.append(QRect(QPoint(x, y), size));
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
    }
    // The last line is finished here; the loop finishes a line only when the next item wraps.
    finishLine();
    return frames;
}

void FlowRow::insertWidget(int index, QWidget* widget) {
    addChildWidget(widget);
    // An index out of range is clamped: a negative one inserts first, and one past the end
    // appends.
    m_items.insert(std::clamp<qsizetype>(index, 0, m_items.size()), new QWidgetItem(widget));
    invalidate();
}

void FlowRow::addItem(QLayoutItem* item) {
    m_items.append(item);
}

int FlowRow::count() const {
    return int(m_items.size());
}

QLayoutItem* FlowRow::itemAt(int index) const {
    // An index out of range gives nullptr, which Qt's walks over a layout stop at.
    return m_items.value(index);
}

QLayoutItem* FlowRow::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QList<QSize> FlowRow::itemSizes() const {
    QList<QSize> sizes;
    for (const auto* item : m_items) {
        // Empty items, such as hidden widgets, take no room and no spacing.
        if (!item->isEmpty())
            sizes.append(item->sizeHint());
    }
    return sizes;
}

int FlowRow::heightForWidth(int width) const {
    return measure(itemSizes(), width, m_spacing);
}

QSize FlowRow::sizeHint() const {
    // The hint is openWidth wide, with the height the items need when broken at that width.
    return {openWidth, measure(itemSizes(), openWidth, m_spacing)};
}

QSize FlowRow::minimumSize() const {
    // Narrower than the widest item is allowed: that item is narrowed, and runs past the edge
    // only where its own minimum is wider.
    return {0, 0};
}

void FlowRow::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    QList<QLayoutItem*> shown;
    for (auto* item : m_items) {
        if (!item->isEmpty())
            shown.append(item);
    }
    QList<QSize> sizes;
    for (const auto* item : shown)
        sizes.append(item->sizeHint());
    // place gets only the shown items' sizes, so frames[i] belongs to shown[i].
    const auto frames = place(sizes, rect, m_spacing, m_onLine);
    for (qsizetype i = 0; i < shown.size(); ++i) {
        auto frame = frames[i];
        // Only a frame wider than the whole rectangle is narrowed; its line still starts at the
        // left.
        if (frame.width() > rect.width())
            frame.setWidth(std::max(rect.width(), shown[i]->minimumSize().width()));
        shown[i]->setGeometry(frame);
    }
}
