/*
 * Builds the one-line chip that names the item a change request came from: a kind symbol, the
 * title and a short date, all in one faint colour. The constructor fixes the strings and measures
 * the full title and the date once. sizeHint and minimumSizeHint work from those stored widths.
 * paintEvent asks shownTitle for the title elided to the width the layout gave, so the date keeps
 * its room while the title shrinks.
 */
#include "mainwindow/source_chip.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "appstate/app_state.h"
#include "library/short_date_formatter.h"
#include "look/icons.h"
#include "look/one_line.h"
#include "look/theme.h"

namespace {

constexpr qreal kSymbol = 11;
constexpr qreal kSpacing = 4;

QFont chipFont() {
    return Theme::text(11);
}

} // namespace

SourceChip::SourceChip(AppState& state, const SessionItem& item, bool showProject, QWidget* parent)
    : QWidget(parent)
    , m_icon(SessionItem::icon(item.meta.kind))
    , m_title(item.distinctTitle())
    , m_titleKept(item.distinctPart())
    , m_date(QStringLiteral("· ") + ShortDateFormatter::shared().format(item.meta.startedAt)) {
    if (showProject) {
        const auto project = state.projectName(item.meta.projectId) + QStringLiteral(" · ");
        m_title = project + m_title;
        // m_titleKept is given the prefix's length, because the project's name now stands before
        // the title text it refers to.
        m_titleKept = m_titleKept.after(project.size());
    }
    // Measured once: layouts ask for the chip's sizes again and again.
    const QFontMetricsF metrics(chipFont());
    m_titleWidth = metrics.horizontalAdvance(m_title);
    m_dateWidth = metrics.horizontalAdvance(m_date);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize SourceChip::sizeHint() const {
    // The unelided width is capped at maxWidth (320); e.g. a 200 px title and a 60 px date give 11
    // + 4 + 200 + 4 + 60 = 279.
    const qreal natural = kSymbol + kSpacing + m_titleWidth + kSpacing + m_dateWidth;
    return {int(std::ceil(std::min<qreal>(natural, maxWidth))),
        int(std::ceil(std::max(kSymbol, QFontMetricsF(chipFont()).height())))};
}

QSize SourceChip::minimumSizeHint() const {
    // The minimum gives the title no room at all, only the symbol, both gaps and the date (e.g. 11
    // + 8 + 60 = 79), so a narrow layout cuts the title before it touches the date.
    const qreal bare = kSymbol + 2 * kSpacing + m_dateWidth;
    return {int(std::ceil(std::min<qreal>(bare, maxWidth))), sizeHint().height()};
}

QString SourceChip::shownTitle() const {
    // The date keeps its room, the title is cut.
    const qreal titleRoom = width() - kSymbol - 2 * kSpacing - m_dateWidth;
    return OneLine::elided(m_title, QFontMetricsF(chipFont()), titleRoom, m_titleKept);
}

void SourceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto font = chipFont();
    const QFontMetricsF metrics(font);
    const qreal middle = height() / 2.0;
    // Puts the middle of the glyphs' ascent-minus-descent on the chip's vertical middle.
    const qreal baseline = middle + (metrics.ascent() - metrics.descent()) / 2;
    // Right-aligned within the chip's width.
    const auto title = shownTitle();
    const qreal used = kSymbol + 2 * kSpacing + metrics.horizontalAdvance(title) + m_dateWidth;
    // The width is recomputed from the elided title, so any spare width goes to the left; clamped
    // at 0 so drawing never starts left of the chip.
    qreal x = std::max(0.0, width() - used);

    Icons::paint(painter, QRectF(x, middle - kSymbol / 2, kSymbol, kSymbol), m_icon, kSymbol,
        Theme::inkFaint());
    x += kSymbol + kSpacing;
    painter.setFont(font);
    painter.setPen(Theme::inkFaint());
    painter.drawText(QPointF(x, baseline), title);
    x += metrics.horizontalAdvance(title) + kSpacing;
    painter.drawText(QPointF(x, baseline), m_date);
}
