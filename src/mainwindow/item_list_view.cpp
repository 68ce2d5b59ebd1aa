/*
 * A QListView sized to all its rows with scroll bars off, so the page around it does the
 * scrolling. ItemRowDelegate paints each row. Its onSpinnerPainted hook starts a timer, and each
 * tick repaints only the visible rows in progress at a new spinner angle. A tick that finds none
 * leaves the timer stopped. A child loading row sits in the first row's place while AppState is
 * loading, and sizeHint counts it as the only row. Clicks, Return and right clicks read the item's
 * id or SessionItem from the model's roles.
 */
#include "mainwindow/item_list_view.h"

#include <QContextMenuEvent>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "library/localization.h"
#include "look/plain_text.h"
#include "look/scroll_into_view.h"
#include "look/spinner.h"
#include "look/theme.h"
#include "mainwindow/item_row_delegate.h"

namespace {

// One frame every 60 ms, about sixteen a second.
constexpr int kSpinnerFrameMs = 60;

// A spinner and "Wczytywanie…", in the place of the first row.
QWidget* loadingRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 0, 12, 0);
    layout->setSpacing(8);
    layout->addWidget(new Spinner(Theme::inkSoft(), 14));
    layout->addWidget(
        plainLabel(L(QStringLiteral("Wczytywanie…")), Theme::text(13), Theme::inkSoft()));
    layout->addStretch();
    return row;
}

bool inProgress(const QModelIndex& index) {
    const auto status = index.data(ItemListModel::StatusRole).value<SessionStatus>();
    return status == SessionStatus::transcribing || status == SessionStatus::analyzing;
}

} // namespace

ItemListView::ItemListView(
    AppState& state, QAbstractItemModel* model, bool showPath, QWidget* parent)
    : QListView(parent)
    , m_state(state)
    , m_delegate(new ItemRowDelegate(state, showPath, this))
    , m_spinnerTimer(new QTimer(this))
    , m_loadingRow(loadingRow(this)) {
    setModel(model);
    setItemDelegate(m_delegate);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragOnly);
    setDefaultDropAction(Qt::CopyAction);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);

    connect(this, &QAbstractItemView::clicked, this, &ItemListView::open);
    // Each change to the row count changes the height sizeHint reports, so the layout is asked
    // again.
    for (const auto& changed :
        {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(model, changed, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] { updateGeometry(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { updateGeometry(); });

    m_spinnerTimer->setInterval(kSpinnerFrameMs);
    connect(m_spinnerTimer, &QTimer::timeout, this, &ItemListView::turnSpinners);
    // The timer starts only when a spinning row is painted. If no in-progress row is painted,
    // nothing restarts it.
    m_delegate->onSpinnerPainted = [this] {
        if (!m_spinnerTimer->isActive())
            m_spinnerTimer->start();
    };
    connect(&state, &AppState::itemsChanged, this, &ItemListView::followLoading);
    followLoading();
}

void ItemListView::followLoading() {
    // Nothing is done while the visibility already matches, which avoids a geometry update on each
    // itemsChanged.
    if (m_loadingRow->isVisibleTo(this) == m_state.isLoading())
        return;
    m_loadingRow->setVisible(m_state.isLoading());
    updateGeometry();
}

void ItemListView::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    // The loading row covers the first row's rectangle, full width.
    m_loadingRow->setGeometry(0, 0, width(), ItemRowDelegate::rowHeight());
}

QSize ItemListView::sizeHint() const {
    // While loading the height is one row even if the model already has rows. Otherwise it is the
    // row count times rowHeight, and 0 without a model.
    const int rows = m_state.isLoading() ? 1 : model() ? model()->rowCount(rootIndex()) : 0;
    return {QListView::sizeHint().width(), rows * ItemRowDelegate::rowHeight()};
}

QSize ItemListView::minimumSizeHint() const {
    // The minimum height equals the full height, so a layout can't squeeze the list and hide rows
    // it has no scroll bar to reach.
    return {0, sizeHint().height()};
}

void ItemListView::open(const QModelIndex& index) {
    if (!index.isValid())
        return;
    m_state.setNav(Nav::item(index.data(ItemListModel::IdRole).toString()));
}

void ItemListView::keyPressEvent(QKeyEvent* event) {
    // Return and Enter open the current row. Every other key keeps QListView's handling.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && currentIndex().isValid()) {
        open(currentIndex());
        return;
    }
    QListView::keyPressEvent(event);
}

void ItemListView::contextMenuEvent(QContextMenuEvent* event) {
    const auto index = indexAt(event->pos());
    // A right click on empty space asks for no menu.
    if (!index.isValid())
        return;
    emit itemMenuRequested(
        index.data(ItemListModel::ItemRole).value<SessionItem>(), event->globalPos());
}

void ItemListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QListView::currentChanged(current, previous);
    // The list does not scroll itself: the page around it brings the row into view.
    if (current.isValid())
        scrollIntoView(viewport(), visualRect(current));
}

void ItemListView::turnSpinners() {
    // Painting a spinning row starts the timer again.
    m_spinnerTimer->stop();
    // A hidden list, an empty visible region or no row at its top ends here with the timer
    // stopped.
    const auto visible = viewport()->visibleRegion().boundingRect();
    const auto first = model() && isVisible() ? indexAt(visible.topLeft()) : QModelIndex();
    if (visible.isEmpty() || !first.isValid())
        return;
    // The angle comes from the wall clock modulo the period. For example, with a 1000 ms period a
    // time ending in 250 ms gives 90 degrees, so all spinners turn in step.
    const qreal angle
        = double(QDateTime::currentMSecsSinceEpoch() % Spinner::periodMs) / Spinner::periodMs * 360;
    m_delegate->setSpinnerAngle(angle);
    const int rowHeight = ItemRowDelegate::rowHeight();
    const int count = model()->rowCount(rootIndex());
    for (int row = first.row(); row < count; ++row) {
        const auto index = model()->index(row, 0, rootIndex());
        const auto rect = visualRect(index);
        // One row past the visible bottom is still checked; the loop stops at the first row beyond
        // that.
        if (rect.top() > visible.bottom() + rowHeight)
            break;
        // Only rows in progress are repainted. Painting them calls onSpinnerPainted, which
        // restarts the timer for the next frame.
        if (inProgress(index))
            viewport()->update(rect);
    }
}
