/*
 * Draws, hit-tests and explains with tooltips every sidebar row, picking the layout from the row's
 * `KindRole`. The anonymous-namespace helpers work out the row's box, mark, buttons, badges and
 * title rectangle. `paint`, the static `partAt` and `helpAt` all call these helpers, so what is
 * drawn, clicked and explained sits on the same pixels. The view feeds in hover, drop target,
 * focus row and spinner angle through setters that only store them. Paint reads these values, so
 * the view must repaint after changing any of them.
 */
#include "mainwindow/sidebar_delegate.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>
#include <QTreeView>

#include "appstate/sidebar_model.h"
#include "library/localization.h"
#include "look/ai_icon.h"
#include "look/focus_ring.h"
#include "look/icons.h"
#include "look/one_line.h"
#include "look/plain_text.h"
#include "look/spinner.h"
#include "look/theme.h"

namespace {

using Kind = SidebarModel::Kind;
using Part = SidebarDelegate::Part;

constexpr int kListInset = 12; // the list's padding left and right
constexpr int kRowGap = 2; // space between rows
constexpr int kRowHeight = 34; // 7 + a line of 15-pixel text + 7
// These caption and trash spacings appear both here in `boxOf` and in `sizeHint`, so the drawn box
// always fits inside the row's height.
constexpr int kCaptionAbove = 26;
constexpr int kCaptionBelow = 8;
constexpr int kTrashAbove = 18;
constexpr qreal kButton = 24; // hover buttons of tree rows
const QColor kWarning(255, 159, 10); // the system's orange, for failed items

Kind kindOf(const QModelIndex& index) {
    return index.data(SidebarModel::KindRole).value<Kind>();
}

// Tree rows are the ones with a mark, a title, badges and hover buttons. Every other kind gets the
// simpler place or caption layout.
bool isTreeRow(Kind kind) {
    return kind == Kind::project || kind == Kind::group || kind == Kind::item;
}

// The rounded background of a row (for the caption: its text line).
QRectF boxOf(const QRect& rect, const QModelIndex& index) {
    // The trash key is checked before the kind, so the trash row gets its own gap above. For a
    // 260-wide row at y 0, an ordinary row is 36 tall and its box is x 12 to 248, y 0 to 34. The
    // trash row is 54 tall and its box is y 18 to 52.
    const int above = index.data(SidebarModel::KeyRole).toString() == u"trash" ? kTrashAbove
        : kindOf(index) == Kind::caption                                       ? kCaptionAbove
                                                                               : 0;
    // Tree and place rows lose the 2-pixel row gap at the bottom, while captions lose their
    // 8-pixel space below the text.
    const int below = kindOf(index) == Kind::caption ? kCaptionBelow : kRowGap;
    return QRectF(rect).adjusted(kListInset, above, -kListInset, -below);
}

// Only the caption over the topics has a "+" button.
bool hasCaptionPlus(const QModelIndex& index) {
    return index.data(SidebarModel::KeyRole).toString() == u"topics";
}

// The caption's "+" button, at its right end.
QRectF captionPlus(const QRectF& box) {
    // This is a 20-pixel square, 12 pixels in from the box's right end and centred on its middle
    // line, so it can reach above and below a short text line.
    return QRectF(box.right() - 12 - 20, box.center().y() - 10, 20, 20);
}

QRectF markOf(const QRectF& box, const QModelIndex& index) {
    // Each tree level indents by 16 pixels past a 6-pixel lead. With the box starting at x 12, a
    // level-2 row puts its 14-pixel mark at x 50 to 64.
    const qreal leading = box.left() + 16 * index.data(SidebarModel::LevelRole).toInt() + 6;
    return QRectF(leading, box.center().y() - 7, 14, 14);
}

QRectF moreOf(const QRectF& box) {
    // The "more" square sits 8 pixels in from the box's right end. The "+" square is one button
    // width plus 2 pixels further left.
    return QRectF(box.right() - 8 - kButton, box.center().y() - kButton / 2, kButton, kButton);
}

QRectF plusOf(const QRectF& box) {
    return moreOf(box).translated(-kButton - 2, 0);
}

bool hasPlus(Kind kind) {
    return kind == Kind::project || kind == Kind::group;
}

// The badges at the right end of a tree row that is not under the pointer, left to right.
struct Badge {
    enum class Look { aiOn, aiOff, spinner, sparkles, warning } look;
    QRectF rect;
};

// The badges are collected left to right, with the AI mark first and then the status. The loop
// walks them backwards, placing each from the right edge inward with 6-pixel gaps, and prepends it
// so the list stays left to right. With the box right at 248, the AI mark and sparkles give
// sparkles at 229 to 240 and the AI mark at 211 to 223.
QList<Badge> badgesOf(const QRectF& box, const QModelIndex& index) {
    QList<std::pair<Badge::Look, qreal>> wanted;
    switch (index.data(SidebarModel::AIMarkRole).value<SidebarModel::AIMark>()) {
    case SidebarModel::AIMark::on:
        wanted.append({Badge::Look::aiOn, 12});
        break;
    case SidebarModel::AIMark::off:
        wanted.append({Badge::Look::aiOff, 12});
        break;
    case SidebarModel::AIMark::none:
        break;
    }
    // Only item rows show a status badge. Statuses not listed, such as recording, add none; the
    // row's dot shows recording instead.
    if (kindOf(index) == Kind::item) {
        switch (index.data(SidebarModel::StatusRole).value<SessionStatus>()) {
        case SessionStatus::transcribing:
        case SessionStatus::analyzing:
            wanted.append({Badge::Look::spinner, 12});
            break;
        case SessionStatus::ready:
            wanted.append({Badge::Look::sparkles, 11});
            break;
        case SessionStatus::error:
        case SessionStatus::waitingForSpace:
            wanted.append({Badge::Look::warning, 12});
            break;
        default:
            break;
        }
    }
    QList<Badge> badges;
    qreal right = box.right() - 8;
    for (auto it = wanted.crbegin(); it != wanted.crend(); ++it) {
        const auto side = it->second;
        badges.prepend({it->first, QRectF(right - side, box.center().y() - side / 2, side, side)});
        right -= side + 6;
    }
    return badges;
}

// Top-level projects use the display face. `helpAt` measures with this same font, so its tooltip
// appears exactly when `paintTreeRow` has cut the title.
QFont titleFont(const QModelIndex& index) {
    return index.data(SidebarModel::LevelRole).toInt() == 0 && kindOf(index) == Kind::project
        ? Theme::display(15, Theme::Weight::semibold)
        : Theme::text(15);
}

// Where a tree row's title goes, up to what stands at its right.
QRectF titleOf(const QRectF& box, const QModelIndex& index, bool hovered) {
    // The title starts 8 pixels past the mark. It ends 4 pixels before whatever stands to its
    // right: the hover buttons while hovered, otherwise the leftmost badge, otherwise the box's
    // inner edge. The width is clamped at 0 on very narrow rows.
    const qreal left = markOf(box, index).right() + 8;
    qreal right = box.right() - 8;
    if (hovered)
        right = (hasPlus(kindOf(index)) ? plusOf(box) : moreOf(box)).left();
    else if (const auto badges = badgesOf(box, index); !badges.isEmpty())
        right = badges.first().rect.left();
    return QRectF(left, box.top(), std::max(0.0, right - 4 - left), box.height());
}

void fillRounded(QPainter& painter, const QRectF& rect, const QColor& color) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawRoundedRect(rect, 8, 8);
}

// The fill of a place or tree row: the page shown, else lit while the pointer or the keyboard
// is on it; the keyboard's row also wears the ring.
void paintRowBox(QPainter& painter, const QRectF& box, bool selected, bool hovered, bool focused) {
    if (selected)
        fillRounded(painter, box, Theme::selected());
    else if (hovered || focused)
        fillRounded(painter, box, Theme::hover());
    if (focused)
        FocusRing::paint(painter, box, 8);
}

// A hovered button gets its own rounded fill and full ink, while an idle one shows only a faint
// symbol.
void drawButton(QPainter& painter, const QRectF& rect, const QString& symbol, bool hovered) {
    if (hovered)
        fillRounded(painter, rect, Theme::hover());
    Icons::paint(painter, rect, symbol, 13, hovered ? Theme::ink() : Theme::inkFaint());
}

} // namespace

SidebarDelegate::SidebarDelegate(QObject* parent)
    : QStyledItemDelegate(parent) {
}

// This is static and ignores hover, so the "+" and "more" squares take clicks even on rows that
// are not currently showing them.
SidebarDelegate::Part SidebarDelegate::partAt(
    const QRect& rect, const QModelIndex& index, const QPoint& pos) {
    const auto kind = kindOf(index);
    const auto box = boxOf(rect, index);
    // Captions are tested before the box check, so the whole 20-pixel "+" square counts even where
    // it reaches past the caption's text line.
    if (kind == Kind::caption)
        return hasCaptionPlus(index) && captionPlus(box).contains(pos) ? Part::plus : Part::none;
    if (!box.contains(pos))
        return Part::none;
    // Place rows have no parts of their own, so any point inside their box is the row.
    if (!isTreeRow(kind))
        return Part::row;
    // The order matters where squares meet: "more" wins over "+", and both win over the chevron.
    if (moreOf(box).contains(pos))
        return Part::more;
    if (hasPlus(kind) && plusOf(box).contains(pos))
        return Part::plus;
    // The chevron's hit area grows 10 pixels above and below the 14-pixel mark, to 34 pixels,
    // about the row's height. Items are left out because their mark is a status dot.
    if (kind != Kind::item && markOf(box, index).adjusted(0, -10, 0, 10).contains(pos))
        return Part::chevron;
    return Part::row;
}

QRect SidebarDelegate::moreButton(const QRect& rect, const QModelIndex& index) {
    // The square is aligned to whole pixels so a menu can be placed from it.
    return moreOf(boxOf(rect, index)).toAlignedRect();
}

SidebarDelegate::Part SidebarDelegate::keyPart(const QModelIndex& index) {
    if (!index.isValid())
        return Part::none;
    if (kindOf(index) == Kind::caption)
        return hasCaptionPlus(index) ? Part::plus : Part::none;
    return Part::row;
}

void SidebarDelegate::setHover(const QPersistentModelIndex& index, Part part) {
    m_hover = index;
    m_hoverPart = part;
}

void SidebarDelegate::setDropTarget(const QPersistentModelIndex& index) {
    m_dropTarget = index;
}

void SidebarDelegate::setFocusRow(const QPersistentModelIndex& index) {
    m_focusRow = index;
}

void SidebarDelegate::setSpinAngle(qreal degrees) {
    m_spinAngle = degrees;
}

QSize SidebarDelegate::sizeHint(
    const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // An ordinary row is 34 plus 2, or 36 pixels. A caption's height follows the 11-point bold
    // display font's line plus 26 above and 8 below. The trash row adds 18 to the 36.
    int height = kRowHeight + kRowGap;
    if (kindOf(index) == Kind::caption)
        height = kCaptionAbove + QFontMetrics(Theme::display(11, Theme::Weight::bold)).height()
            + kCaptionBelow;
    else if (index.data(SidebarModel::KeyRole).toString() == u"trash")
        height += kTrashAbove;
    return {option.rect.width(), height};
}

void SidebarDelegate::paint(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Saving and restoring keeps the antialiasing, pen, brush and font set for one row from
    // leaking into the next row the view paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    switch (kindOf(index)) {
    case Kind::place:
    case Kind::ask:
    case Kind::favorite:
        paintPlace(*painter, option.rect, index);
        break;
    case Kind::caption:
        paintCaption(*painter, option.rect, index);
        break;
    case Kind::project:
    case Kind::group:
    case Kind::item:
        paintTreeRow(*painter, option, index);
        break;
    }
    painter->restore();
}

// Place rows lay out from the right: the trailing text first, then the count capsule, and whatever
// remains goes to the title after the icon column.
void SidebarDelegate::paintPlace(
    QPainter& painter, const QRect& rect, const QModelIndex& index) const {
    const auto box = boxOf(rect, index);
    const bool selected = index.data(SidebarModel::SelectedRole).toBool();
    paintRowBox(painter, box, selected, m_hover == index, m_focusRow == index);

    // The content is inset 10 pixels on each side inside the rounded box.
    const auto content = box.adjusted(10, 0, -10, 0);
    Icons::paint(painter, QRectF(content.left(), content.top(), 18, content.height()),
        index.data(SidebarModel::IconRole).toString(), 14, Theme::inkSoft());
    qreal right = content.right();
    if (const auto trailing = index.data(SidebarModel::TrailingRole).toString();
        !trailing.isEmpty()) {
        painter.setFont(Theme::text(11));
        painter.setPen(Theme::inkFaint());
        // The width is measured after the 11-point font is set, so the drawn text and the room it
        // takes agree.
        const qreal width = painter.fontMetrics().horizontalAdvance(trailing);
        painter.drawText(QRectF(right - width, content.top(), width, content.height()),
            Qt::AlignRight | Qt::AlignVCenter, trailing);
        right -= width + 10;
    }
    if (const auto badge = index.data(SidebarModel::BadgeRole); badge.isValid()) {
        const auto text = QString::number(badge.toInt());
        const auto font = Theme::text(11, Theme::Weight::semibold);
        const QFontMetricsF metrics(font);
        // The capsule is the number's width plus 12 and one line plus 2 tall. Its corner radius is
        // half the height, so its ends are round.
        const QSizeF size(metrics.horizontalAdvance(text) + 12, metrics.height() + 2);
        const QRectF capsule(
            QPointF(right - size.width(), content.center().y() - size.height() / 2), size);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::coral());
        painter.drawRoundedRect(capsule, size.height() / 2, size.height() / 2);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(capsule, Qt::AlignCenter, text);
        // The title then stops 10 pixels before the capsule.
        right = capsule.left() - 10;
    }
    painter.setFont(Theme::text(15));
    painter.setPen(selected ? Theme::ink() : Theme::inkSoft());
    // The title starts after the 18-pixel icon column and a 10-pixel gap. If the right side has
    // used up the room, the width clamps to 0.
    const qreal left = content.left() + 18 + 10;
    const QRectF title(left, content.top(), std::max(0.0, right - left), content.height());
    // The title is cut to fit the width, keeping the part that `TitleKeptRole` names.
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        OneLine::elided(index.data().toString(), QFontMetricsF(painter.font()), title.width(),
            index.data(SidebarModel::TitleKeptRole).value<KeptPart>()));
}

void SidebarDelegate::paintCaption(
    QPainter& painter, const QRect& rect, const QModelIndex& index) const {
    const auto box = boxOf(rect, index);
    painter.setFont(Theme::display(11, Theme::Weight::bold, 2.2));
    painter.setPen(Theme::inkFaint());
    painter.drawText(
        box.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
    if (!hasCaptionPlus(index))
        return;
    const auto plus = captionPlus(box);
    // With the keyboard on the topics caption, the ring goes around the "+" square with 2 pixels
    // to spare, and the "+" shows in full ink.
    const bool focused = m_focusRow == index;
    if (focused)
        FocusRing::paint(painter, plus.adjusted(-2, -2, 2, 2), 6);
    Icons::paint(painter, plus, QStringLiteral("plus"), 12,
        focused || (m_hover == index && m_hoverPart == Part::plus) ? Theme::ink()
                                                                   : Theme::inkFaint());
}

void SidebarDelegate::paintTreeRow(
    QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto box = boxOf(option.rect, index);
    const auto kind = kindOf(index);
    const bool selected = index.data(SidebarModel::SelectedRole).toBool();
    const bool hovered = m_hover == index;
    paintRowBox(painter, box, selected, hovered, m_focusRow == index);
    // The outline is inset by half its 1.5-pixel pen, so it stays inside the box and does not
    // touch the next row.
    if (m_dropTarget.isValid() && m_dropTarget == index) {
        painter.setPen(QPen(Theme::coral(), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
    }

    const auto mark = markOf(box, index);
    const auto status = index.data(SidebarModel::StatusRole).value<SessionStatus>();
    // Items show a coral dot in place of a chevron, but only when selected or busy with recording,
    // transcribing or analyzing. Otherwise the mark is left empty.
    if (kind == Kind::item) {
        const bool busy = status == SessionStatus::recording
            || status == SessionStatus::transcribing || status == SessionStatus::analyzing;
        if (selected || busy) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::coral());
            painter.drawEllipse(mark.center(), 3, 3);
        }
    } else {
        // If the row is drawn by something other than a `QTreeView`, `tree` is null and the
        // chevron always points right.
        const auto* tree = qobject_cast<const QTreeView*>(option.widget);
        const bool open = tree && tree->isExpanded(index);
        const bool children = index.data(SidebarModel::HasChildrenRole).toBool();
        Icons::paint(painter, mark,
            open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), 11,
            children ? Theme::inkSoft() : Theme::withOpacity(Theme::inkFaint(), 0.4));
    }

    const auto font = titleFont(index);
    painter.setFont(font);
    painter.setPen(selected || kind == Kind::project ? Theme::ink() : Theme::inkSoft());
    // The title's width depends on hover, so a hovered row cuts its title shorter to make room for
    // the buttons.
    const auto title = titleOf(box, index, hovered);
    painter.drawText(title, Qt::AlignLeft | Qt::AlignVCenter,
        OneLine::elided(index.data().toString(), QFontMetricsF(painter.font()), title.width(),
            index.data(SidebarModel::TitleKeptRole).value<KeptPart>()));

    // While hovered, the buttons take the badges' place. The early return skips the badges so the
    // two never overlap.
    if (hovered) {
        if (hasPlus(kind))
            drawButton(painter, plusOf(box), QStringLiteral("plus"), m_hoverPart == Part::plus);
        drawButton(painter, moreOf(box), QStringLiteral("ellipsis"), m_hoverPart == Part::more);
        return;
    }
    for (const auto& badge : badgesOf(box, index)) {
        switch (badge.look) {
        case Badge::Look::aiOn:
        case Badge::Look::aiOff: {
            const bool on = badge.look == Badge::Look::aiOn;
            AIIcon::paint(painter, badge.rect, on, 11,
                on ? Theme::withOpacity(Theme::coral(), 0.85) : Theme::inkFaint());
            break;
        }
        case Badge::Look::spinner:
            // The spinner turns with `m_spinAngle`, so it moves only when the view sets a new
            // angle and repaints.
            Spinner::paint(painter, badge.rect, Theme::inkSoft(), m_spinAngle);
            break;
        case Badge::Look::sparkles:
            Icons::paint(painter, badge.rect, QStringLiteral("sparkles"), 10,
                Theme::withOpacity(Theme::coral(), 0.7));
            break;
        case Badge::Look::warning:
            Icons::paint(
                painter, badge.rect, QStringLiteral("exclamationmark.triangle"), 11, kWarning);
            break;
        }
    }
}

// This follows what is actually drawn. Buttons give tips only while the row is hovered, because
// only then are they shown, and badges give tips only while it is not.
QString SidebarDelegate::helpAt(
    const QRect& rect, const QModelIndex& index, const QPoint& pos) const {
    const auto kind = kindOf(index);
    const auto box = boxOf(rect, index);
    if (kind == Kind::caption)
        return hasCaptionPlus(index) && captionPlus(box).contains(pos)
            ? L(QStringLiteral("Nowy temat"))
            : QString();
    if (!isTreeRow(kind))
        return {};
    const bool hovered = m_hover == index;
    if (hovered && moreOf(box).contains(pos))
        return L(QStringLiteral("Więcej opcji"));
    if (hovered && hasPlus(kind) && plusOf(box).contains(pos))
        return kind == Kind::project ? L(QStringLiteral("Nowa grupa"))
                                     : L(QStringLiteral("Nowa podgrupa"));
    if (!hovered) {
        for (const auto& badge : badgesOf(box, index)) {
            // The badge's target grows 3 pixels sideways and 6 up and down, so the small icons are
            // easier to point at.
            if (!badge.rect.adjusted(-3, -6, 3, 6).contains(pos))
                continue;
            // The spinner and warning badges have no tip of their own. The loop moves past them,
            // and the pointer can still fall to the title check below.
            if (badge.look == Badge::Look::aiOn || badge.look == Badge::Look::aiOff)
                return index.data(SidebarModel::AIMarkHelpRole).toString();
            if (badge.look == Badge::Look::sparkles)
                return L(QStringLiteral("Czeka na „Analizuj”"));
        }
    }
    // A title cut short shows whole.
    const auto title = titleOf(box, index, hovered);
    const auto text = index.data().toString();
    // The full title shows as a tip only when its width in the drawn font exceeds the room that
    // `titleOf` gives it. An uncut title gets none.
    if (title.contains(pos)
        && QFontMetricsF(titleFont(index)).horizontalAdvance(text) > title.width())
        return text;
    return {};
}

bool SidebarDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
    const QStyleOptionViewItem& option, const QModelIndex& index) {
    // Other help events and points off any row are left to the base class.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const auto help = helpAt(option.rect, index, event->pos());
    // Returning true with no text hides any tip already shown and keeps the base class from
    // showing its own for the row.
    if (help.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // The tip stays only while the pointer is within a 9-pixel square around where it appeared.
    // Moving to another part of the row asks again, so the text can change.
    QToolTip::showText(event->globalPos(), plainToolTip(help), view->viewport(),
        QRect(event->pos(), QSize(1, 1)).adjusted(-4, -4, 4, 4));
    return true;
}
