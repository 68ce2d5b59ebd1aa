/*
 * Drives the sidebar's tree view over SidebarModel. It keeps which topic and group rows are open
 * as a set of row keys, so rows that the model removes and re-inserts open again. It also turns a
 * looping spinner angle into the delegate while any shown item is transcribing or analyzing.
 * Pointer, keyboard, focus and drag events all end in delegate state (hover row and part, focus
 * ring row, drop target) followed by a viewport repaint, since the delegate paints these. A press
 * and release on the same row and part either toggle a chevron or go out as rowClicked; the menu
 * key and right click go out as menuRequested.
 */
#include "mainwindow/sidebar_tree.h"

#include <utility>

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QVariantAnimation>

#include "appstate/sidebar_model.h"
#include "look/theme.h"

using Part = SidebarDelegate::Part;

// The view's own selection, expansion by click and indentation are switched off so that the
// delegate and m_expanded decide them. The spin animation loops without end from 0 to 360 degrees
// every 900 ms, but it only starts once updateSpinner finds a busy row.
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
    setFocusPolicy(Qt::StrongFocus);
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
    // Each animation step hands the angle to the delegate and repaints the whole viewport, since
    // the spinner may sit on any shown row.
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_delegate->setSpinAngle(value.toReal());
        viewport()->update();
    });

    // Rows inserted anywhere are opened again when their keys are kept, so an open row stays open
    // when the model drops it and adds it back.
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, &SidebarTree::applyExpansion);
    connect(this, &QTreeView::expanded, this, &SidebarTree::followExpanded);
    // Any change that can show, hide or restatus an item queues one spinner check.
    for (const auto change : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(&m_model, change, this, &SidebarTree::updateSpinnerLater);
    connect(&m_model, &QAbstractItemModel::dataChanged, this, &SidebarTree::updateSpinnerLater);
    connect(this, &QTreeView::expanded, this, &SidebarTree::updateSpinnerLater);
    connect(this, &QTreeView::collapsed, this, &SidebarTree::updateSpinnerLater);
}

// Keys are remembered even when their row is not in the model yet; applyExpansion opens that row
// once it is inserted. Keys already held simply stay, so this never closes anything.
void SidebarTree::expandKeys(const QStringList& keys) {
    for (const auto& key : keys) {
        m_expanded.insert(key);
        if (const auto index = m_model.indexOf(key); index.isValid())
            expand(index);
    }
}

// QSet::remove returns true only when the key was held, so the same call is both the test and the
// closing step. For a key with no row yet, the set still flips, and the row follows when it
// appears.
void SidebarTree::toggle(const QString& key) {
    const auto index = m_model.indexOf(key);
    if (m_expanded.remove(key)) {
        collapse(index);
    } else {
        m_expanded.insert(key);
        expand(index);
    }
}

// Runs for rowsInserted over first..last under parent. Expanding a row fires followExpanded for
// its own children, so nested open rows open level by level.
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

// Walks the shown tree depth first and answers true at the first item row whose status is
// transcribing or analyzing. Rows of any other kind with those statuses do not count.
bool SidebarTree::showsBusyItem(const QModelIndex& parent) const {
    for (int row = 0; row < m_model.rowCount(parent); ++row) {
        const auto index = m_model.index(row, 0, parent);
        const auto status = index.data(SidebarModel::StatusRole).value<SessionStatus>();
        if (index.data(SidebarModel::KindRole).value<SidebarModel::Kind>()
                == SidebarModel::Kind::item
            && (status == SessionStatus::transcribing || status == SessionStatus::analyzing))
            return true;
        // It only descends into expanded rows, so a busy item hidden under a closed row does not
        // keep the spinner turning.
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
    // A zero timeout runs once control returns to the event loop, after the current batch of
    // signals. The flag is cleared before the check, so a change made during the check queues a
    // new one.
    QTimer::singleShot(0, this, [this] {
        m_spinnerQueued = false;
        updateSpinner();
    });
}

// start() is called only when the animation is not running, so repeated checks do not reset the
// angle to 0.
void SidebarTree::updateSpinner() {
    const bool busy = showsBusyItem({});
    if (busy && m_spin->state() != QAbstractAnimation::Running)
        m_spin->start();
    else if (!busy)
        m_spin->stop();
}

// Resolves the row and the delegate part under the pointer. A hit on a row outside any part counts
// as no hover, so the delegate never holds a hovered row with Part::none. Since this runs on every
// mouse move, it repaints only when the row or the part changed.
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

// An invalid index clears the highlight; the viewport repaints only on a real change.
void SidebarTree::setDropTarget(const QModelIndex& index) {
    if (m_delegate->dropTarget() == index)
        return;
    m_delegate->setDropTarget(index);
    viewport()->update();
}

// Steps through visible rows with indexBelow or indexAbove and skips rows whose keyPart is
// Part::none, that is, rows the keyboard cannot press. Past the first or last row the result is an
// invalid index.
QModelIndex SidebarTree::nextStop(const QModelIndex& from, bool down) const {
    auto index = from;
    do
        index = down ? indexBelow(index) : indexAbove(index);
    while (index.isValid() && SidebarDelegate::keyPart(index) == Part::none);
    return index;
}

// Going down is preferred; only when no stop lies below, as from the last row, does it search
// upward.
QModelIndex SidebarTree::nearestStop(const QModelIndex& index) const {
    if (SidebarDelegate::keyPart(index) != Part::none)
        return index;
    const auto below = nextStop(index, true);
    return below.isValid() ? below : nextStop(index, false);
}

// Scans visible rows from the top for the one the model marks as selected. Rows under closed rows
// are not visited, so a page hidden inside a closed group gives an invalid index.
QModelIndex SidebarTree::shownPageRow() const {
    for (auto index = m_model.index(0, 0); index.isValid(); index = indexBelow(index)) {
        if (index.data(SidebarModel::SelectedRole).toBool())
            return index;
    }
    return {};
}

// The current index counts only if the keyboard can stop on it and every ancestor is expanded. A
// current row that was closed away or removed falls back to the shown page, and then to the first
// stop from the top.
QModelIndex SidebarTree::keyRow() const {
    const auto current = currentIndex();
    bool shown = SidebarDelegate::keyPart(current) != Part::none;
    for (auto above = current.parent(); shown && above.isValid(); above = above.parent())
        shown = isExpanded(above);
    if (shown)
        return current;
    const auto page = shownPageRow();
    return page.isValid() ? page : nearestStop(m_model.index(0, 0));
}

// Only topic and group rows react. A closed one with children opens through toggle, so its key is
// kept, and the cursor stays where it is (invalid result). An open one hands back its first child.
QModelIndex SidebarTree::openOrEnter(const QModelIndex& index) {
    const auto kind = index.data(SidebarModel::KindRole).value<SidebarModel::Kind>();
    if (kind != SidebarModel::Kind::project && kind != SidebarModel::Kind::group)
        return {};
    if (!isExpanded(index)) {
        if (index.data(SidebarModel::HasChildrenRole).toBool())
            toggle(index.data(SidebarModel::KeyRole).toString());
        return {};
    }
    return m_model.index(0, 0, index);
}

// An open topic or group closes and the cursor stays. Any other row, or a closed one, moves to its
// parent; for a top-level row that parent is invalid, so the cursor stays there too.
QModelIndex SidebarTree::closeOrLeave(const QModelIndex& index) {
    const auto kind = index.data(SidebarModel::KindRole).value<SidebarModel::Kind>();
    if ((kind == SidebarModel::Kind::project || kind == SidebarModel::Kind::group)
        && isExpanded(index)) {
        toggle(index.data(SidebarModel::KeyRole).toString());
        return {};
    }
    return index.parent();
}

void SidebarTree::keyPressEvent(QKeyEvent* event) {
    // Any modifier other than Shift or the keypad flag goes to the base class untouched, so Ctrl
    // and Alt shortcuts keep their default handling.
    if (event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier)) {
        QTreeView::keyPressEvent(event);
        return;
    }
    const auto from = keyRow();
    // The first key after the row was lost (closed away, gone) only finds the row again.
    const bool moves = from == currentIndex();
    QModelIndex to = from;
    // `to` starts as `from`, so a key that only found the row again still makes `from` current.
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (moves)
            to = nextStop(from, event->key() == Qt::Key_Down);
        break;
    case Qt::Key_Home:
        to = nearestStop(m_model.index(0, 0));
        break;
    case Qt::Key_End:
        to = nearestStop(moveCursor(MoveEnd, Qt::NoModifier));
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (moves)
            to = nearestStop(moveCursor(
                event->key() == Qt::Key_PageDown ? MovePageDown : MovePageUp, Qt::NoModifier));
        break;
    case Qt::Key_Right:
        if (moves)
            to = openOrEnter(from);
        break;
    case Qt::Key_Left:
        if (moves)
            to = closeOrLeave(from);
        break;
    // Return and Enter do not move the cursor; they press the row once the focus ring has been
    // updated.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        break;
    // Other keys, such as letters for keyboard search, get the base behaviour, but they still
    // count as the keys leading so the ring shows.
    default:
        m_keysLead = true;
        QTreeView::keyPressEvent(event);
        followFocus();
        return;
    }
    m_keysLead = true;
    // An invalid target, such as Up on the first stop, leaves the current row as it is.
    if (to.isValid())
        setCurrentIndex(to);
    followFocus();
    // Return presses `from`, the row the key started on; a row with no key part is not pressed.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (const auto part = SidebarDelegate::keyPart(from); part != Part::none)
            emit rowClicked(from, part);
    }
}

void SidebarTree::keyboardSearch(const QString& search) {
    QTreeView::keyboardSearch(search);
    // A caption the keyboard passes over is not where a search lands.
    if (const auto current = currentIndex(); current.isValid())
        setCurrentIndex(nearestStop(current));
}

void SidebarTree::focusInEvent(QFocusEvent* event) {
    // Only Tab and Backtab make the keys lead; focus that comes from a click or from window
    // activation leaves the ring off.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_keysLead = true;
        // The keys come in at the page shown.
        const auto page = shownPageRow();
        setCurrentIndex(page.isValid() ? page : keyRow());
    }
    QTreeView::focusInEvent(event);
    followFocus();
}

void SidebarTree::focusOutEvent(QFocusEvent* event) {
    QTreeView::focusOutEvent(event);
    followFocus();
}

// Every change of the current row, whether by keys, search or click, updates the ring.
void SidebarTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    followFocus();
}

// The ring shows only when the view has focus, the keys led last, and the current row is one the
// keyboard stops at. Comparing against the delegate first avoids a repaint on every call.
void SidebarTree::followFocus() {
    const auto current = currentIndex();
    const QPersistentModelIndex ring
        = hasFocus() && m_keysLead && SidebarDelegate::keyPart(current) != Part::none
        ? QPersistentModelIndex(current)
        : QPersistentModelIndex();
    if (m_delegate->focusRow() == ring)
        return;
    m_delegate->setFocusRow(ring);
    viewport()->update();
}

// A press of any button ends the keys leading and clears the pending press. Only a left press on a
// row records the row, point and part that the release and the drag compare against. The base
// handler is not called, so the view does no selection or editing of its own.
void SidebarTree::mousePressEvent(QMouseEvent* event) {
    m_pressed = QPersistentModelIndex();
    m_keysLead = false;
    followFocus();
    if (event->button() != Qt::LeftButton)
        return;
    const auto index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    m_pressed = index;
    m_pressPos = event->position().toPoint();
    m_pressedPart = SidebarDelegate::partAt(visualRect(index), index, m_pressPos);
    if (m_pressedPart != Part::none && SidebarDelegate::keyPart(index) != Part::none) {
        // The keys go on from the row clicked, which stays where it is on the screen.
        const bool scrolls = hasAutoScroll();
        setAutoScroll(false);
        setCurrentIndex(index);
        setAutoScroll(scrolls);
    }
}

void SidebarTree::mouseDoubleClickEvent(QMouseEvent* event) {
    // A quick second click counts as a click of its own.
    mousePressEvent(event);
}

// The pending press is taken and cleared first, so each press yields at most one click. The click
// counts only when it ends on the same row and the same non-none part it began on; sliding off the
// button cancels it.
void SidebarTree::mouseReleaseEvent(QMouseEvent* event) {
    const QPersistentModelIndex pressed = std::exchange(m_pressed, QPersistentModelIndex());
    if (event->button() != Qt::LeftButton || !pressed.isValid())
        return;
    const auto pos = event->position().toPoint();
    const auto index = indexAt(pos);
    if (index != pressed || SidebarDelegate::partAt(visualRect(index), index, pos) != m_pressedPart
        || m_pressedPart == Part::none)
        return;
    // The chevron toggles here and is not passed on as a click.
    if (m_pressedPart == Part::chevron)
        toggle(index.data(SidebarModel::KeyRole).toString());
    else
        emit rowClicked(index, m_pressedPart);
}

// Hover follows every move. A drag starts once the left button is held on a draggable row and the
// Manhattan distance from the press reaches the platform drag distance. With a distance of 10, a
// press at (5,5) and a move to (12,8) give 7+3 = 10, which starts it.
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

// The cursor's global position is mapped into the viewport; when it falls outside, all hover is
// cleared.
void SidebarTree::followPointer() {
    const auto pos = viewport()->mapFromGlobal(QCursor::pos());
    if (viewport()->rect().contains(pos))
        setHover(pos);
    else
        clearHover();
}

void SidebarTree::contextMenuEvent(QContextMenuEvent* event) {
    // The menu key opens the menu of the row the keyboard is on, where its "more" button sits.
    const bool fromKeys = event->reason() == QContextMenuEvent::Keyboard;
    const auto index = fromKeys ? keyRow() : indexAt(event->pos());
    const auto kind = index.data(SidebarModel::KindRole).value<SidebarModel::Kind>();
    // Only topic, group, item and favourite rows have a menu; an invalid index also returns
    // without one.
    if (!index.isValid()
        || (kind != SidebarModel::Kind::project && kind != SidebarModel::Kind::group
            && kind != SidebarModel::Kind::item && kind != SidebarModel::Kind::favorite))
        return;
    // From the keyboard, the menu opens below the left corner of the row's more button; from the
    // pointer, it opens where the click was.
    emit menuRequested(index,
        fromKeys ? viewport()->mapToGlobal(
            SidebarDelegate::moreButton(visualRect(index), index).bottomLeft())
                 : event->globalPos());
}

// Uses the recorded press rather than the view's selection, since selection is off. Clearing
// m_pressed also keeps the release that ends the drag from counting as a click. exec runs until
// the drop ends, and only after that is the drop highlight cleared.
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

// The model is asked with row and column -1, which means onto the row under the pointer rather
// than between rows. The highlighted target follows its answer.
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
    // The base view's edge scrolling stops and the highlight clears before the model performs the
    // drop, which may change the rows.
    stopAutoScroll();
    setDropTarget({});
    const auto index = indexAt(event->position().toPoint());
    if (m_model.dropMimeData(event->mimeData(), event->dropAction(), -1, -1, index))
        event->acceptProposedAction();
    else
        event->ignore();
}
