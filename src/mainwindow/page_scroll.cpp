/*
 * Builds the scrolling frame of a page: a column of limited width inside a page widget that fills
 * the scroll area, plus an optional dashed drop zone. Content goes into the column's vertical
 * layout ahead of one trailing stretch, so addContent and addSpace insert just above that stretch.
 * Drag events that reach the scroll area through its viewport decide whether a drag is taken:
 * dragEnterEvent sets m_targeted, dragMoveEvent follows that decision, and dropEvent hands the
 * data to the DropHandler with the stored place. The overlay is a child of the scroll area and is
 * laid over the viewport's geometry on resize and each time it is shown.
 */
#include "mainwindow/page_scroll.h"

#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPainter>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/icons.h"
#include "look/theme.h"

namespace {

// The dashed drop zone over the visible page: where dropped material will go.
class DropOverlay : public QWidget {
public:
    explicit DropOverlay(QWidget* parent)
        : QWidget(parent) {
        // Mouse events pass through to the page below, so the overlay never takes a click; it
        // starts hidden until setTargeted shows it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        constexpr qreal kInset = 16;
        constexpr qreal kRadius = 14;
        constexpr qreal kLine = 2;
        constexpr qreal kSymbol = 19;
        constexpr qreal kGap = 8;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The zone is the widget's rectangle inset by 16 on every side; on an 800×600 viewport it
        // spans 16 to 784 across and 16 to 584 down.
        const auto zone = QRectF(rect()).adjusted(kInset, kInset, -kInset, -kInset);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::withOpacity(Theme::coral(), 0.06));
        painter.drawRoundedRect(zone, kRadius, kRadius);
        QPen dashed(Theme::coral(), kLine);
        // QPen counts dash lengths in multiples of the pen width, so 8 / 2 = 4 units gives 8-pixel
        // dashes and 8-pixel gaps at this 2-pixel line.
        dashed.setDashPattern({8 / kLine, 8 / kLine}); // in units of the line width
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        // A stroke straddles its path, so insetting the outline by half the line width keeps the
        // whole border inside the filled zone.
        const auto inside = kLine / 2;
        painter.drawRoundedRect(zone.adjusted(inside, inside, -inside, -inside), kRadius, kRadius);

        const auto font = Theme::display(19, Theme::Weight::semibold);
        const QFontMetricsF metrics(font);
        const auto text = L(QStringLiteral("Upuść — nagrania, maile, pliki, obrazy, tekst"));
        // The symbol, the gap and the text are measured together so they are centred as one block:
        // left is the zone's centre minus half this total width.
        const qreal width = kSymbol + kGap + metrics.horizontalAdvance(text);
        const auto center = zone.center();
        const qreal left = center.x() - width / 2;
        Icons::paint(painter, QRectF(left, center.y() - kSymbol / 2, kSymbol, kSymbol),
            QStringLiteral("tray.and.arrow.down"), kSymbol, Theme::ink());
        painter.setFont(font);
        painter.setPen(Theme::ink());
        // A baseline at centre.y + (ascent − descent) / 2 centres the text's height on the zone's
        // midline, level with the symbol.
        painter.drawText(
            QPointF(left + kSymbol + kGap, center.y() + (metrics.ascent() - metrics.descent()) / 2),
            text);
    }
};

} // namespace

// The column and its layout are made without a parent; setWidget at the end hands the page, and
// the column with it, to the scroll area.
PageScroll::PageScroll(std::optional<Place> dropTarget, DropHandler onDrop, QWidget* parent)
    : QScrollArea(parent)
    , m_dropTarget(std::move(dropTarget))
    , m_onDrop(std::move(onDrop))
    , m_column(new QWidget)
    , m_columnLayout(new QVBoxLayout(m_column))
    , m_overlay(new DropOverlay(this)) {
    setFrameShape(QFrame::NoFrame);
    // The page widget is resized to the viewport, which lets the column widen up to
    // maxColumnWidth.
    setWidgetResizable(true);
    // The column follows the page's width; a page narrower than what its content needs at the
    // least scrolls sideways too, so no control is ever out of reach.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setAutoFillBackground(false);
    // Drops land on the viewport rather than on the scroll area itself, so the viewport must
    // accept them for the drag handlers below to run.
    viewport()->setAcceptDrops(true);

    m_columnLayout->setContentsMargins(columnMargins);
    m_columnLayout->setSpacing(0);
    // The only stretch: the content keeps its height for its width, whatever it holds, and the
    // page's spare height stays below it.
    m_columnLayout->addStretch(1);
    m_column->setMaximumWidth(maxColumnWidth);
    m_column->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    // As wide as the page; the column keeps to the left and the rest stays empty.
    auto* page = new QWidget;
    page->setAutoFillBackground(false);
    auto* pageLayout = new QHBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    // Stretch 1 for the column against 0 for the trailing stretch: the column takes spare width up
    // to its maximum, and only width beyond that goes to the empty right side.
    pageLayout->addWidget(m_column, 1);
    pageLayout->addStretch(0);
    setWidget(page);
}

void PageScroll::addContent(QWidget* widget) {
    // count() − 1 is the index of the trailing stretch, so each widget lands just above it; with
    // only the stretch present, count is 1 and the widget goes in at index 0.
    m_columnLayout->insertWidget(m_columnLayout->count() - 1, widget);
}

void PageScroll::addSpace(int height) {
    m_columnLayout->insertSpacing(m_columnLayout->count() - 1, height);
}

bool PageScroll::offersDroppable(const QMimeData& data) {
    // Any data with at least one format qualifies, so only a payload with no formats is refused;
    // whether the content can be used is up to the DropHandler.
    return data.hasUrls() || data.hasText() || data.hasImage() || !data.formats().isEmpty();
}

void PageScroll::dragEnterEvent(QDragEnterEvent* event) {
    // A page without a drop target refuses every drag; an ignored enter means no move or drop
    // events follow for that drag.
    if (!m_dropTarget || !event->mimeData() || !offersDroppable(*event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    setTargeted(true);
}

void PageScroll::dragMoveEvent(QDragMoveEvent* event) {
    // Follows the decision taken on enter instead of checking the data again on every move.
    if (m_targeted)
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageScroll::dragLeaveEvent(QDragLeaveEvent* event) {
    setTargeted(false);
    event->accept();
}

void PageScroll::dropEvent(QDropEvent* event) {
    // The overlay goes away before the handler runs, whatever its outcome; accepting only when the
    // handler returns true tells the drag source whether the drop was taken.
    setTargeted(false);
    if (m_dropTarget && m_onDrop && event->mimeData()
        && m_onDrop(*event->mimeData(), *m_dropTarget))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PageScroll::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // The overlay covers the viewport alone, not the scroll bars; viewport geometry is in the
    // scroll area's coordinates, which are also the overlay's.
    m_overlay->setGeometry(viewport()->geometry());
}

void PageScroll::setTargeted(bool targeted) {
    // Repeated enter or leave events for the same state do nothing.
    if (m_targeted == targeted)
        return;
    m_targeted = targeted;
    // Geometry is set again before showing in case no resize has happened since construction;
    // raise keeps the overlay above the viewport, its sibling.
    m_overlay->setGeometry(viewport()->geometry());
    m_overlay->setVisible(targeted);
    m_overlay->raise();
}
