#include "mainwindow/sidebar_tree.h"

#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QTimer>
#include <QVariantAnimation>

#include "appstate/sidebar_model.h"
#include "look/theme.h"

using Part = SidebarDelegate::Part;

SidebarTree::SidebarTree(SidebarModel& model, QWidget* parent)
    : QTreeView(parent)
    , m_model(model)
    , m_delegate(new SidebarDelegate(this))
    , m_spin(new QVariantAnimation(this)) {
    setModel(&model);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(0); // rows indent themselves by their level
    setItemsExpandable(false); // only the chevrons open and close
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(false);
    setSelectionMode(QAbstractItemView::NoSelection); // the current page is the selection
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMouseTracking(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragDropOverwriteMode(true);
    auto colours = palette();
    colours.setColor(QPalette::Base, Theme::sidebar());
    setPalette(colours);

    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(900);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setSpinAngle(value.toReal());
        viewport()->update();
    });

    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &SidebarTree::applyExpansion);
    connect(this, &QTreeView::expanded, this, &SidebarTree::followExpanded);
    for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_model, change, this, &SidebarTree::updateSpinnerLater);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &SidebarTree::updateSpinnerLater);
    connect(this, &QTreeView::expanded, this, &SidebarTree::updateSpinnerLater);
    connect(this, &QTreeView::collapsed, this, &SidebarTree::updateSpinnerLater);
}

void SidebarTree::expandKeys(const QStringList& keys) {
    for (const auto& key : keys) {
        m_expanded.insert(key);
        if (const auto index = m_model.indexOf(key); index.isValid())
            expand(index);
    }
}

void SidebarTree::toggle(const QString& key) {
    const auto index = m_model.indexOf(key);
    if (m_expanded.remove(key)) {
        collapse(index);
    } else {
        m_expanded.insert(key);
        expand(index);
    }
}

void SidebarTree::applyExpansion(const QModelIndex& parent, int first, int last) {
    for (int row = first; row <= last; ++row) {
        const auto index = m_model.index(row, 0, parent);
        if (m_expanded.contains(index.data(SidebarModel::KeyRole).toString()))
            expand(index);
    }
}

void SidebarTree::followExpanded(const QModelIndex& index) {
    // Only now: asking for the rows under a closed row would make them.
    if (const auto below = m_model.rowCount(index); below > 0)
        applyExpansion(index, 0, below - 1);
}

bool SidebarTree::showsBusyItem(const QModelIndex& parent) const {
    for (int row = 0; row < m_model.rowCount(parent); ++row) {
        const auto index = m_model.index(row, 0, parent);
        const auto status = index.data(SidebarModel::StatusRole).value<SessionStatus>();
        if (index.data(SidebarModel::KindRole).value<SidebarModel::Kind>()
                == SidebarModel::Kind::item
            && (status == SessionStatus::transcribing || status == SessionStatus::analyzing))
            return true;
        if (isExpanded(index) && showsBusyItem(index))
            return true;
    }
    return false;
}

void SidebarTree::updateSpinnerLater() {
    // Once for a whole change: opening a place expands several rows, and each look walks every
    // shown row.
    if (std::exchange(m_spinnerQueued, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_spinnerQueued = false;
        updateSpinner();
    });
}

void SidebarTree::updateSpinner() {
    const bool busy = showsBusyItem({});
    if (busy && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!busy)
        m_spin->stop();
}

void SidebarTree::setHover(const QPoint& pos) {
    auto index = indexAt(pos);
    const auto part
        = index.isValid() ? SidebarDelegate::partAt(visualRect(index), index, pos) : Part::none;
    if (part == Part::none)
        index = {};
    if (m_delegate->hoverIndex() == index && m_delegate->hoverPart() == part)
        return;
    m_delegate->setHover(index, part);
    viewport()->update();
}

void SidebarTree::setDropTarget(const QModelIndex& index) {
    if (m_delegate->dropTarget() == index)
        return;
    m_delegate->setDropTarget(index);
    viewport()->update();
}

void SidebarTree::mousePressEvent(QMouseEvent* event) {
    m_pressed = QPersistentModelIndex();
    if (event->button() != Qt::LeftButton)
        return;
    const auto index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressed = index;
    m_pressPos = event->position().toPoint();
    m_pressedPart = SidebarDelegate::partAt(visualRect(index), index, m_pressPos);
}

void SidebarTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click counts as a click of its own.
    mousePressEvent(event);
}

void SidebarTree::mouseReleaseEvent(QMouseEvent* event) {
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    const auto pos = event->position().toPoint();
    const auto index = indexAt(pos);
    if (index != pressed || SidebarDelegate::partAt(visualRect(index), index, pos) != m_pressedPart
        || m_pressedPart == Part::none)
        return;
    if (m_pressedPart == Part::chevron)
        toggle(index.data(SidebarModel::KeyRole).toString());
    else
        emit rowClicked(index, m_pressedPart);
}

void SidebarTree::mouseMoveEvent(QMouseEvent* event) {
    const auto pos = event->position().toPoint();
    setHover(pos);
    if ((event->buttons() & Qt::LeftButton) && m_pressed.isValid()
        && (m_model.flags(m_pressed) & Qt::ItemIsDragEnabled)
        && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        startDrag(Qt::MoveAction);
}

void SidebarTree::leaveEvent(QEvent* event) {
    QTreeView::leaveEvent(event);
    clearHover();
}

void SidebarTree::clearHover() {
    m_delegate->setHover({}, Part::none);
    viewport()->update();
}

bool SidebarTree::event(QEvent* event) {
    // Once a sheet or a menu let go of the window (the window need not become active again
    // without a window manager).
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowUnblocked)
        followPointer();
    return QTreeView::event(event);
}

void SidebarTree::followPointer() {
    const auto pos = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pos))
        setHover(pos);
    else
        clearHover();
}

void SidebarTree::contextMenuEvent(QContextMenuEvent* event) {
    const auto index = indexAt(event->pos());
    const auto kind = index.data(SidebarModel::KindRole).value<SidebarModel::Kind>();
    if (index.isValid()
        && (kind == SidebarModel::Kind::project || kind == SidebarModel::Kind::group
            || kind == SidebarModel::Kind::item || kind == SidebarModel::Kind::favorite))
        emit menuRequested(index, event->globalPos());
}

void SidebarTree::startDrag(Qt::DropActions) {
    const QPersistentModelIndex dragged = std::exchange(m_pressed, QPersistentModelIndex());
    if (!dragged.isValid())
        return;
    auto* data = m_model.mimeData({dragged});
    if (!data)
        return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    drag->setPixmap(viewport()->grab(visualRect(dragged)));
    drag->exec(Qt::MoveAction);
    setDropTarget({});
}

void SidebarTree::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event); // scrolls near the edges
    const auto index = indexAt(event->position().toPoint());
    if (m_model.canDropMimeData(event->mimeData(), event->dropAction(), -1, -1, index)) {
        event->acceptProposedAction();
        setDropTarget(index);
    } else {
        event->ignore();
        setDropTarget({});
    }
}

void SidebarTree::dragLeaveEvent(QDragLeaveEvent* event) {
    QTreeView::dragLeaveEvent(event);
    setDropTarget({});
}

void SidebarTree::dropEvent(QDropEvent* event) {
    stopAutoScroll();
    setDropTarget({});
    const auto index = indexAt(event->position().toPoint());
    if (m_model.dropMimeData(event->mimeData(), event->dropAction(), -1, -1, index))
        event->acceptProposedAction();
    else
        event->ignore();
}
