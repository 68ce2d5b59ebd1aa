/*
 * Draws a status as a coloured dot followed by its text, sized to fit both exactly. The colour
 * comes from a fixed table keyed by the raw status string. The shown text swaps an empty status
 * for a dash.
 */
#include "projectstate/views/status_pill.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include "look/theme.h"

namespace {

// Diameter of the dot and the gap between the dot and the text, in pixels.
constexpr qreal kDot = 7;
constexpr qreal kSpacing = 6;

QFont pillFont() {
    return Theme::text(13);
}

} // namespace

StatusPill::StatusPill(const QString& status, QWidget* parent)
    : QWidget(parent)
    , m_status(status) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor StatusPill::dotColor(const QString& status) {
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("zrobione"), Theme::systemGreen()},
        {QStringLiteral("w toku"), Theme::coral()},
        {QStringLiteral("zaplanowane"), Theme::systemBlue()},
        {QStringLiteral("zablokowane"), Theme::systemOrange()},
        {QStringLiteral("wycena"), Theme::systemYellow()},
    };
    // Any status not in the table, the empty one included, gets the faint ink colour.
    return colors.value(status, Theme::inkFaint());
}

QString StatusPill::shownText() const {
    // Only the text gets the dash; dotColor still receives the empty string.
    return m_status.isEmpty() ? QStringLiteral("—") : m_status;
}

QSize StatusPill::sizeHint() const {
    const QFontMetricsF metrics(pillFont());
    const qreal width = kDot + kSpacing + metrics.horizontalAdvance(shownText());
    // The width is 7 + 6 + the text's advance, rounded up. The height is the larger of the dot and
    // the font height.
    return {int(std::ceil(width)), int(std::ceil(std::max(kDot, metrics.height())))};
}

void StatusPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal middle = height() / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(dotColor(m_status));
    painter.drawEllipse(QPointF(kDot / 2, middle), kDot / 2, kDot / 2);

    const auto font = pillFont();
    const QFontMetricsF metrics(font);
    const qreal left = kDot + kSpacing;
    painter.setFont(font);
    painter.setPen(Theme::inkSoft());
    // The text gets the width left after the dot and the gap (13 px) and is cut with "…" beyond
    // that.
    const auto shown = metrics.elidedText(shownText(), Qt::ElideRight, width() - left);
    // The baseline is offset from the middle by half of (ascent − descent), which centres the
    // glyphs vertically on the dot.
    painter.drawText(QPointF(left, middle + (metrics.ascent() - metrics.descent()) / 2), shown);
}
