/*
 * Turns a SessionItem into Texts, fits those Texts into rectangles, and paints each part in its
 * rectangle. texts() reads the item and, for the place name, the AppState. layout() is static and
 * depends only on the Texts and the content rectangle. paint() calls texts(), then layout() on the
 * row without its padding, then draws. The right-hand parts (date, status, place) are placed first
 * and keep their widths, and the title, note and badge share what is left. Every row has the
 * height rowHeight() gives, whatever the index.
 */
#include "mainwindow/item_row_delegate.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "appstate/app_state.h"
#include "appstate/item_list_model.h"
#include "library/localization.h"
#include "library/short_date_formatter.h"
#include "look/focus_ring.h"
#include "look/icons.h"
#include "look/one_line.h"
#include "look/theme.h"
#include "mainwindow/status_text.h"

namespace {

// The icon's slot width; it is also the least line height in rowHeight.
constexpr qreal kIconFrame = 18;
constexpr qreal kIconSize = 15;
constexpr qreal kSpacing = 8;
// The flexible space between the left and the right parts, with the spacing on both sides.
constexpr qreal kMinGap = kSpacing + 8 + kSpacing;
constexpr qreal kBadgePadX = 6;
constexpr qreal kBadgePadY = 1;
// A note narrower than this is left out rather than shown as an ellipsis.
constexpr qreal kMinNote = 24;

QFont titleFont() {
    return Theme::text(15);
}
QFont noteFont() {
    return Theme::text(13);
}
QFont smallFont() {
    return Theme::text(12);
}

// An empty text is 0 wide, which layout reads as no note and which leaves an empty date with a
// zero-width slot.
qreal advance(const QFont& font, const QString& text) {
    return text.isEmpty() ? 0 : QFontMetricsF(font).horizontalAdvance(OneLine::flattened(text));
}

// A negative width, left when room ran out, becomes 0 and gives an empty rectangle, which drawLine
// and paint skip as an absent part.
QRectF slot(const QRectF& content, qreal x, qreal width) {
    return {x, content.top(), std::max(width, 0.0), content.height()};
}

// Draws the text cut to the rectangle's width, keeping `kept` in view, and centred vertically: the
// baseline sits half of (ascent − descent) below the centre, e.g. ascent 12, descent 4 and centre
// 20 give baseline 24.
void drawLine(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font,
    const QColor& color, KeptPart kept = {}) {
    if (rect.isEmpty())
        return;
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    const qreal baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.drawText(
        QPointF(rect.left(), baseline), OneLine::elided(text, metrics, rect.width(), kept));
}

} // namespace

ItemRowDelegate::ItemRowDelegate(AppState& state, bool showPath, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_state(state)
    , m_showPath(showPath) {
}

int ItemRowDelegate::rowHeight() {
    const qreal line = std::max(QFontMetricsF(titleFont()).height(), kIconFrame);
    return int(std::ceil(line)) + padding.top() + padding.bottom();
}

ItemRowDelegate::Texts ItemRowDelegate::texts(const SessionItem& item) const {
    Texts texts;
    texts.icon = SessionItem::icon(item.meta.kind);
    texts.title = item.distinctTitle();
    texts.titleKept = item.distinctPart();
    texts.note = item.meta.userNote.value_or(QString());
    // With no open change request the badge stays empty and gets no width.
    if (const auto open = item.openCRs().size(); open > 0)
        texts.badge = L(QStringLiteral("{} zmian"), open, {QString::number(open)});
    if (m_showPath)
        texts.path = m_state.pathName(item.meta.projectId, item.meta.groupId);
    texts.status = item.status;
    texts.date = ShortDateFormatter::shared().format(item.meta.startedAt);
    return texts;
}

ItemRowDelegate::Geometry ItemRowDelegate::layout(const Texts& texts, const QRectF& content) {
    Geometry geometry;
    qreal x = content.left();
    geometry.icon = slot(content, x, kIconFrame);
    x += kIconFrame + kSpacing;

    // The right-hand parts keep their width, from the right edge inwards; a long place is cut.
    qreal right = content.right();
    // Each call takes a width off the right and moves past it and one spacing, so the date ends
    // rightmost, then the status, then the place.
    const auto place = [&](qreal width) {
        const auto rect = slot(content, right - width, width);
        right -= width + kSpacing;
        return rect;
    };
    geometry.date = place(advance(smallFont(), texts.date));
    if (const auto width = StatusText::width(texts.status); width > 0)
        geometry.status = place(width);
    if (!texts.path.isEmpty())
        geometry.path = place(std::min(advance(smallFont(), texts.path), content.width() / 3));
    // Gives back the spacing after the last placed part, so `right` is that part's left edge, or
    // the content's right edge when only a zero-width date was placed.
    right += kSpacing;

    // The left-hand parts share what is left; the title comes first, then the note.
    qreal room = right - kMinGap - x;
    qreal badgeWidth = 0;
    if (!texts.badge.isEmpty()) {
        badgeWidth = advance(smallFont(), texts.badge) + 2 * kBadgePadX;
        room -= badgeWidth + kSpacing;
    }
    const qreal titleNatural = advance(titleFont(), texts.title);
    const qreal noteNatural = advance(noteFont(), texts.note);
    qreal titleWidth = std::min(titleNatural, std::max(room, 0.0));
    qreal noteWidth = 0;
    if (noteNatural > 0) {
        const qreal forNote = room - kSpacing;
        // The title keeps its natural width if it fits, and gets at least 60% of the note's share
        // when the note would squeeze it. For example, with forNote 300, a title of 250 and a note
        // of 200: max(100, 180) = 180 for the title, and min(200, 120) = 120 for the note.
        titleWidth = std::min(titleNatural, std::max(forNote - noteNatural, forNote * 0.6));
        titleWidth = std::max(titleWidth, 0.0);
        noteWidth = std::min(noteNatural, forNote - titleWidth);
        // A note that would fall under 24 px, or under its own width if that is smaller, is
        // dropped, and the title gets the whole room back, the spacing included.
        if (noteWidth < std::min(kMinNote, noteNatural)) {
            noteWidth = 0;
            titleWidth = std::min(titleNatural, std::max(room, 0.0));
        }
    }
    geometry.title = slot(content, x, titleWidth);
    x += titleWidth + kSpacing;
    if (noteWidth > 0) {
        geometry.note = slot(content, x, noteWidth);
        x += noteWidth + kSpacing;
    }
    // The badge follows the title or note directly, not the right edge, and is centred vertically
    // at the small font's height plus its padding.
    if (badgeWidth > 0) {
        const qreal height = QFontMetricsF(smallFont()).height() + 2 * kBadgePadY;
        geometry.badge = QRectF(x, content.center().y() - height / 2, badgeWidth, height);
    }
    return geometry;
}

void ItemRowDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto item = index.data(ItemListModel::ItemRole).value<SessionItem>();
    const auto shown = texts(item);
    const QRectF row = option.rect;

    // Saving and restoring the painter keeps this row's pen, brush and font from reaching the next
    // row.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    // The focus ring is drawn only on a row that has focus and is selected as well.
    const bool focused
        = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Selected);
    if (hovered || focused) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::hover());
        painter->drawRoundedRect(row, 7, 7);
    }
    if (focused)
        FocusRing::paint(*painter, row, 7);

    // The layout is worked out on each paint, so the widths follow the row's current width.
    const auto parts = layout(shown, row.marginsRemoved(QMarginsF(padding)));
    Icons::paint(*painter, parts.icon, shown.icon, kIconSize, Theme::inkSoft());
    drawLine(*painter, parts.title, shown.title, titleFont(), Theme::ink(), shown.titleKept);
    drawLine(*painter, parts.note, shown.note, noteFont(), Theme::inkFaint());
    if (!parts.badge.isEmpty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::hover());
        const qreal radius = parts.badge.height() / 2;
        painter->drawRoundedRect(parts.badge, radius, radius);
        // The text sits inside the pill, inset by the horizontal padding.
        drawLine(*painter, parts.badge.adjusted(kBadgePadX, 0, -kBadgePadX, 0), shown.badge,
            smallFont(), Theme::inkSoft());
    }
    drawLine(*painter, parts.path, shown.path, smallFont(), Theme::inkFaint());
    if (!parts.status.isEmpty()) {
        StatusText::paint(*painter, parts.status, shown.status, m_spinnerAngle);
        // Only a row whose status shows the progress symbol reports, and only when a callback is
        // set.
        if (StatusText::symbol(shown.status) == StatusText::progressSymbol && onSpinnerPainted)
            onSpinnerPainted();
    }
    drawLine(*painter, parts.date, shown.date, smallFont(), Theme::inkFaint());
    painter->restore();
}

// A width of 0 leaves the width to the view.
QSize ItemRowDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {0, rowHeight()};
}
