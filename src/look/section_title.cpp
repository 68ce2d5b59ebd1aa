/*
 * Paints a heading in the display font with an optional count in a fainter text font beside it,
 * both on one baseline that lies kTop plus the title's ascent below the top edge. sizeHint,
 * baselineFromBottom and paintEvent each build the same two fonts and use the same constants, so
 * the measured height and the painted baseline agree. The setters call updateGeometry as well as
 * update, so layouts ask for the size again and the widget repaints.
 */
#include "look/section_title.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "look/theme.h"

namespace {

// Pixels above the title's ascent, below the lower of the two descents, and between the title and
// the count.
constexpr qreal kTop = 40;
constexpr qreal kBottom = 14;
constexpr qreal kSpacing = 8;

QFont titleFont() {
    return Theme::display(26, Theme::Weight::bold, -0.8);
}

QFont countFont() {
    return Theme::text(15);
}

} // namespace

SectionTitle::SectionTitle(const QString& title, std::optional<int> count, QWidget* parent)
    : QWidget(parent)
    , m_title(title)
    , m_count(count) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SectionTitle::setTitle(const QString& title) {
    m_title = title;
    updateGeometry();
    update();
}

void SectionTitle::setCount(std::optional<int> count) {
    m_count = count;
    updateGeometry();
    update();
}

QString SectionTitle::countText() const {
    return m_count ? QString::number(*m_count) : QString();
}

int SectionTitle::baselineFromBottom() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF count(countFont());
    // This is rounded to the nearest pixel; for example, descents of 6.2 and 4.0 give 6.2 plus 14,
    // which is 20.
    return int(std::lround(std::max(title.descent(), count.descent()) + kBottom));
}

QSize SectionTitle::sizeHint() const {
    const QFontMetricsF title(titleFont());
    const QFontMetricsF count(countFont());
    qreal width = title.horizontalAdvance(m_title);
    if (m_count)
        width += kSpacing + count.horizontalAdvance(countText());
    // Both texts share the title's baseline; the count's descent may reach lower.
    const qreal height
        = kTop + title.ascent() + std::max(title.descent(), count.descent()) + kBottom;
    return {int(std::ceil(width)), int(std::ceil(height))};
}

QSize SectionTitle::minimumSizeHint() const {
    // A zero width lets layouts squeeze the row, and paintEvent then shortens the title with an
    // ellipsis.
    return {0, sizeHint().height()};
}

void SectionTitle::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const auto titleFontValue = titleFont();
    const QFontMetricsF title(titleFontValue);
    const qreal baseline = kTop + title.ascent();

    qreal countWidth = 0;
    if (m_count)
        countWidth = kSpacing + QFontMetricsF(countFont()).horizontalAdvance(countText());
    // The count's width is set aside first, so only the title is elided; the count is then placed
    // after the advance of the elided title, right beside what actually shows.
    const auto shownTitle = title.elidedText(m_title, Qt::ElideRight, width() - countWidth);
    painter.setFont(titleFontValue);
    painter.setPen(Theme::ink());
    painter.drawText(QPointF(0, baseline), shownTitle);

    if (m_count) {
        painter.setFont(countFont());
        painter.setPen(Theme::inkFaint());
        painter.drawText(
            QPointF(title.horizontalAdvance(shownTitle) + kSpacing, baseline), countText());
    }
}
