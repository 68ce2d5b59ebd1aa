/*
 * Implements the PageFit checks. Each one walks a page's widget tree and returns one readable line
 * per finding, built by describe from the widget's class, up to 40 characters of its text and its
 * geometry. The four single checks are independent of each other. wholePage runs them together
 * after settling events and layouts, then scrolls the page's scroll area one viewport height at a
 * time and repeats, merging findings without duplicates. selfAndInside lets a check cover the page
 * itself when it is of the type sought. inNestedScrollArea keeps pastTheRightEdge from blaming the
 * outer area for widgets an inner area clips.
 */
#include "page_fit.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>

#include "look/one_line_label.h"
#include "look/paragraph.h"
#include "look/section_title.h"
#include "look/settled_layout.h"
#include "support/eventually.h"

namespace {

QString describe(const QWidget& widget) {
    QString text;
    // Text comes from the first of the three types that matches. Any other widget is described
    // with empty quotes.
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* paragraph = qobject_cast<const Paragraph*>(&widget))
        text = paragraph->text();
    else if (const auto* title = qobject_cast<const SectionTitle*>(&widget))
        text = title->title();
    // geometry is relative to the parent widget, so the reported position is in the parent's
    // coordinates.
    const auto place = widget.geometry();
    return QStringLiteral("%1 \"%2\" at %3,%4 %5×%6")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text.left(40))
        .arg(place.x())
        .arg(place.y())
        .arg(place.width())
        .arg(place.height());
}

template <typename T> QList<T*> selfAndInside(QWidget& page) {
    auto found = page.findChildren<T*>();
    // findChildren never includes the object itself, so the page is prepended when it matches.
    if (auto* self = qobject_cast<T*>(&page))
        found.prepend(self);
    return found;
}

// Inside another scroll area within `content`: that area clips it and answers for it.
bool inNestedScrollArea(const QWidget& widget, const QWidget& content) {
    // Walks up the parents and stops at content, so the scroll area whose content is being
    // checked, which sits above content, never counts.
    for (auto* above = widget.parentWidget(); above && above != &content;
         above = above->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(above))
            return true;
    }
    return false;
}

// The height a layout must give the widget at its width.
int neededHeight(const QWidget& widget) {
    // Height for width comes first, capped by the maximum height, which a layout never exceeds.
    if (widget.hasHeightForWidth())
        return std::min(widget.heightForWidth(widget.width()), widget.maximumHeight());
    if (widget.minimumHeight() > 0)
        return widget.minimumHeight();
    const auto policy = widget.sizePolicy().verticalPolicy();
    if (policy == QSizePolicy::Ignored)
        return 0;
    // A policy that may shrink needs only the minimum size hint, while one without the shrink
    // flag, such as Fixed, needs the full size hint.
    return policy & QSizePolicy::ShrinkFlag ? widget.minimumSizeHint().height()
                                            : widget.sizeHint().height();
}

} // namespace

namespace PageFit {

QStringList sidewaysScrolling(QWidget& page) {
    QStringList found;
    for (auto* area : selfAndInside<QAbstractScrollArea>(page)) {
        // A horizontal bar maximum above zero means the content is that many pixels wider than the
        // viewport.
        if (area->isVisible() && area->horizontalScrollBar()->maximum() > 0)
            found.append(describe(*area)
                + QStringLiteral(" scrolls %1 px sideways")
                      .arg(area->horizontalScrollBar()->maximum()));
    }
    return found;
}

QStringList pastTheRightEdge(QWidget& page) {
    QStringList found;
    for (auto* area : selfAndInside<QScrollArea>(page)) {
        auto* content = area->widget();
        if (!area->isVisible() || !content)
            continue;
        // The viewport's width is used rather than the area's, so a vertical scroll bar's width
        // does not count as room.
        const int edge = area->viewport()->width();
        for (auto* widget : content->findChildren<QWidget*>()) {
            if (!widget->isVisible() || inNestedScrollArea(*widget, *content))
                continue;
            // The widget's right edge, in viewport coordinates, is compared with the viewport's
            // width.
            const int right = widget->mapTo(area->viewport(), QPoint(widget->width(), 0)).x();
            if (right > edge)
                found.append(
                    describe(*widget) + QStringLiteral(" ends at %1 of %2").arg(right).arg(edge));
        }
    }
    return found;
}

QStringList cutShort(QWidget& page) {
    QStringList found;
    for (auto* widget : page.findChildren<QWidget*>()) {
        const auto* parent = widget->parentWidget();
        // Windows, and widgets whose parent has no layout, are skipped. Only a layout is expected
        // to give a widget the height it needs.
        if (!widget->isVisible() || widget->isWindow() || !parent || !parent->layout())
            continue;
        const int needed = neededHeight(*widget);
        if (widget->height() < needed)
            found.append(describe(*widget) + QStringLiteral(" needs %1").arg(needed));
    }
    return found;
}

QStringList cutWithoutEllipsis(QWidget& root) {
    QStringList found;
    for (auto* label : selfAndInside<QLabel>(root)) {
        // An eliding label shows as much as fits and ends it in "…".
        if (!label->isVisible() || label->wordWrap() || qobject_cast<OneLineLabel*>(label))
            continue;
        const QFontMetricsF metrics(label->font());
        qreal widest = 0;
        // Each line of a multi-line text is measured, and the widest one must fit, with half a
        // pixel allowed for rounding.
        for (const auto& line : label->text().split(u'\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        if (widest > label->contentsRect().width() + 0.5)
            found.append(describe(*label) + QStringLiteral(" needs %1").arg(std::ceil(widest)));
    }
    return found;
}

QStringList wholePage(QWidget& page) {
    auto* scroll = qobject_cast<QScrollArea*>(&page);
    if (!scroll)
        scroll = page.findChild<QScrollArea*>();
    QStringList found;
    const auto look = [&] {
        settleEvents();
        settleLayouts(*page.window());
        const auto add = [&found](const QString& kind, const QStringList& findings) {
            for (const auto& finding : findings) {
                // The key is the kind prefix plus the finding, so a finding seen again on a later
                // screen is listed once.
                if (!found.contains(kind + finding))
                    found.append(kind + finding);
            }
        };
        add(QStringLiteral("sideways: "), sidewaysScrolling(page));
        add(QStringLiteral("past the edge: "), pastTheRightEdge(page));
        add(QStringLiteral("cut short: "), cutShort(page));
        // Labels are searched in the whole window, not just in the page.
        add(QStringLiteral("no ellipsis: "), cutWithoutEllipsis(*page.window()));
    };
    look();
    // Without a scroll area, one look covers the page.
    if (!scroll)
        return found;
    auto* bar = scroll->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        // Moves down one viewport height. setValue clamps at the maximum, and the maximum is read
        // again each round, so rows made as they come into reach extend the walk.
        bar->setValue(bar->value() + scroll->viewport()->height());
        look();
    }
    // Settled again after the return to the top, so the caller finds the page laid out there.
    bar->setValue(0);
    settleEvents();
    return found;
}

} // namespace PageFit
