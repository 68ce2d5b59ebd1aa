#include "look/lazy_rows.h"

#include <utility>

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

constexpr int kFirstEstimate = 40;

} // namespace

LazyRows::LazyRows(RowFactory makeRow, QWidget* parent)
    : QWidget(parent)
    , m_makeRow(std::move(makeRow)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void LazyRows::setKeys(const QList<Key>& keys) {
    if (keys == m_keys)
        return;
    m_keys = keys;
    QHash<Key, Row> old;
    for (auto& row : m_rows) {
        if (old.contains(row.key))
            drop(row);
        else
            old.insert(row.key, row);
    }
    QList<Row> rows;
    rows.reserve(keys.size());
    for (const auto& key : keys) {
        if (const auto kept = old.find(key); kept != old.end()) {
            rows.append(*kept);
            old.erase(kept);
        } else {
            rows.append(Row{key});
        }
    }
    for (auto& gone : old)
        drop(gone);
    m_rows = std::move(rows);
    m_chainQueued = true; // kept rows may stand in a new order
    place();
}

void LazyRows::setKeepRow(std::function<bool(QWidget*)> keepRow) {
    m_keepRow = std::move(keepRow);
}

QWidget* LazyRows::rowAt(int index) const {
    return index >= 0 && index < m_rows.size() ? m_rows.at(index).widget : nullptr;
}

QList<QWidget*> LazyRows::madeRows() const {
    QList<QWidget*> made;
    for (const auto& row : m_rows) {
        if (row.widget)
            made.append(row.widget);
    }
    return made;
}

QSize LazyRows::sizeHint() const {
    return {QWidget::sizeHint().width(), m_total};
}

QSize LazyRows::minimumSizeHint() const {
    return {0, m_total};
}

bool LazyRows::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::ParentChange:
        watchPage();
        placeLater();
        break;
    case QEvent::Show:
        // At once: the rows in view are painted with the list.
        watchPage();
        place();
        break;
    case QEvent::LayoutRequest: // a made row wants another height, or has new controls
        m_chainQueued = true;
        placeLater();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

bool LazyRows::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        placeLater();
    return QWidget::eventFilter(watched, event);
}

void LazyRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width at once: rows never paint at the width they had before.
    if (event->size().width() != event->oldSize().width())
        place();
    else
        placeLater();
}

void LazyRows::placeLater() {
    if (m_placeQueued)
        return;
    m_placeQueued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_placeQueued)
            place();
    });
}

void LazyRows::watchPage() {
    QScrollArea* page = nullptr;
    for (auto* parent = parentWidget(); parent && !page; parent = parent->parentWidget())
        page = qobject_cast<QScrollArea*>(parent);
    for (const auto& watched : std::as_const(m_watched)) {
        if (watched)
            watched->removeEventFilter(this);
    }
    m_watched.clear();
    if (m_page && m_page != page)
        m_page->verticalScrollBar()->disconnect(this);
    if (!page) {
        m_page = nullptr;
        return;
    }
    // Everything between this column and the page's viewport can move it in the page.
    for (auto* parent = parentWidget(); parent && parent != page; parent = parent->parentWidget()) {
        parent->installEventFilter(this);
        m_watched.append(parent);
    }
    if (m_page != page) {
        m_page = page;
        // At once, not later: rows scrolled into view are painted with this scroll.
        connect(page->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyRows::place);
    }
}

std::pair<int, int> LazyRows::reach() const {
    if (m_page && m_page->viewport()->isAncestorOf(this)) {
        const auto* viewport = m_page->viewport();
        const int top = mapFrom(viewport, QPoint(0, 0)).y();
        const int height = viewport->height();
        return {top - height / 4, top + height + height / 4};
    }
    // Outside a page the rows of the first screen and a half are made.
    const auto* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    const int height = shown ? shown->availableGeometry().height() : 1080;
    return {0, height + height / 2};
}

int LazyRows::estimatedHeight() const {
    qint64 sum = 0;
    int measured = 0;
    for (const auto& row : m_rows) {
        if (row.height >= 0) {
            sum += row.height;
            ++measured;
        }
    }
    return measured ? int(sum / measured) : kFirstEstimate;
}

int LazyRows::measure(QWidget* row) const {
    // Before the first layout there is no width to wrap text at.
    if (width() > 0 && row->hasHeightForWidth())
        return row->heightForWidth(width());
    return row->sizeHint().height();
}

void LazyRows::drop(Row& row) {
    if (!row.widget)
        return;
    row.widget->hide();
    row.widget->deleteLater();
    row.widget = nullptr;
}

void LazyRows::place() {
    m_placeQueued = false;
    if (m_placing)
        return;
    const QScopedValueRollback guard(m_placing, true);

    // The page may be known only now: a list put into its page learns of it when it shows.
    if (!m_page)
        watchPage();
    const auto [from, to] = reach();
    const int estimate = estimatedHeight();
    const auto* focused = QApplication::focusWidget();
    // Until the list shows (in its page, when it has one) nothing has its place: rows made now
    // would be measured at no width and those of the wrong part, dropped again once it is laid
    // out. A list is often filled before it is put into its page.
    const bool placed = m_page ? m_page->isVisible() : isVisible();
    int top = 0;
    for (int index = 0; index < m_rows.size(); ++index) {
        auto& row = m_rows[index];
        const int guess = row.height >= 0 ? row.height : estimate;
        const bool inReach = top < to && top + guess > from;
        if (inReach && !row.widget && placed) {
            row.widget = m_makeRow(index);
            row.widget->setParent(this);
            m_chainQueued = true;
        }
        if (row.widget && !inReach) {
            const bool kept = (focused && row.widget->isAncestorOf(focused))
                || (m_keepRow && m_keepRow(row.widget));
            if (!kept)
                drop(row);
        }
        if (row.widget) {
            row.height = measure(row.widget);
            row.widget->setGeometry(0, top, width(), row.height);
            row.widget->show();
        }
        top += row.height >= 0 ? row.height : estimate;
    }
    if (std::exchange(m_chainQueued, false))
        chainFocus();
    if (top != m_total) {
        m_total = top;
        updateGeometry();
    }
}

QWidgetList LazyRows::tabStops() const {
    // A row may own a window of its own, such as a picker's popup: its widgets are in that
    // window's Tab order, and chaining across windows would leave the row's stops out of ours.
    const auto* ownWindow = window();
    const auto takesTab = [ownWindow](const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->window() == ownWindow;
    };
    QWidgetList stops;
    for (const auto& row : std::as_const(m_rows)) {
        if (!row.widget)
            continue;
        if (takesTab(row.widget))
            stops.append(row.widget);
        for (auto* child : row.widget->findChildren<QWidget*>()) {
            if (takesTab(child))
                stops.append(child);
        }
    }
    return stops;
}

void LazyRows::chainFocus() {
    const auto order = tabStops();
    if (order.isEmpty())
        return;
    // The list's rows follow the last stop before the list in the window's tree, which is the
    // page's order. Qt's own chain is no guide: rows of each list go into it when they are made.
    auto* ownWindow = window();
    QWidget* before = nullptr;
    for (auto* widget : ownWindow->findChildren<QWidget*>()) {
        if (widget == this)
            break;
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->window() == ownWindow)
            before = widget;
    }
    if (before)
        QWidget::setTabOrder(before, order.first());
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
}
