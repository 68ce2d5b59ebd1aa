/*
 * Small painted widgets for the state content. SourceLink and CommitmentTick are HoverButtons that
 * run an action when clicked; Backdrop and Dot only paint. SourceLink measures and paints in the
 * same font, so its size hint and its drawing agree.
 */
#include "projectstate/views/state_content_parts.h"

#include <cmath>

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include "look/check_box.h"
#include "look/theme.h"

namespace StateContentParts {
namespace {

QFont linkFont() {
    return Theme::text(12);
}

} // namespace

SourceLink::SourceLink(const QString& text, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

QSize SourceLink::sizeHint() const {
    // Measures again only when the text differs from the one last measured, or when no size has
    // been stored yet.
    if (m_size.isEmpty() || m_measured != text()) {
        const QFontMetricsF metrics(linkFont());
        m_measured = text();
        m_size = {int(std::ceil(metrics.horizontalAdvance(m_measured))),
            int(std::ceil(metrics.height()))};
    }
    return m_size;
}

QSize SourceLink::minimumSizeHint() const {
    // The minimum width is capped at 48, so a layout can squeeze a long link down to 48 px and
    // paintEvent elides it. A text shorter than 48 px keeps its full width.
    return {std::min(sizeHint().width(), 48), sizeHint().height()};
}

void SourceLink::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    const auto font = linkFont();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(isHovering() ? Theme::inkSoft() : Theme::inkFaint());
    // The baseline sits at the ascent, so the text starts at the top edge and is cut with "…" to
    // the current width.
    painter.drawText(
        QPointF(0, metrics.ascent()), metrics.elidedText(text(), Qt::ElideRight, width()));
    paintFocusRing(painter, rect(), 3);
}

CommitmentTick::CommitmentTick(bool done, std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent) {
    // The button is exactly the size of the check box, so the clickable area is the box itself.
    setFixedSize(CheckBox::side, CheckBox::side);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CheckBox(done));
}

void CommitmentTick::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Paints only the focus ring; the child CheckBox draws the box.
    paintFocusRing(painter, rect(), 4);
}

Backdrop::Backdrop(QWidget* parent)
    : QWidget(parent) {
}

// The constructor is private, so rounded and ruled are the only ways to make a Backdrop.
Backdrop* Backdrop::rounded(const QColor& fill, qreal radius, QWidget* parent) {
    auto* backdrop = new Backdrop(parent);
    backdrop->m_fill = fill;
    backdrop->m_radius = radius;
    return backdrop;
}

Backdrop* Backdrop::ruled(QWidget* parent) {
    auto* backdrop = new Backdrop(parent);
    backdrop->m_ruled = true;
    return backdrop;
}

void Backdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (m_ruled) {
        // A ruled backdrop draws a single 1 px line on its bottom row and no fill.
        painter.fillRect(QRect(0, height() - 1, width(), 1), Theme::line());
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

Dot::Dot(qreal diameter, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_color(color) {
    // The side is rounded up, e.g. 6.5 becomes 7, and the ellipse fills the whole widget.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void Dot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace StateContentParts
