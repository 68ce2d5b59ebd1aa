/*
 * Draws its text itself rather than through QLabel, flattening and eliding it to the contents
 * width at each paint; a kept part set by setKept() takes over from the elide mode given at
 * construction. The size hints ask for the whole measured text width but allow shrinking down to a
 * single "…", and the measured width is cached for the text and font it was taken for.
 */
#include "look/one_line_label.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "library/session_item.h"
#include "look/one_line.h"

OneLineLabel::OneLineLabel(const QString& text, const QFont& font, const QColor& color,
    Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setForegroundRole(QPalette::WindowText);
    // setColor goes through the palette's WindowText, which paintEvent reads back through color().
    setColor(color);
    // Fixed vertically: one line never needs more than the font's height.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void OneLineLabel::setColor(const QColor& color) {
    auto colours = palette();
    colours.setColor(QPalette::WindowText, color);
    setPalette(colours);
}

QColor OneLineLabel::color() const {
    return palette().color(QPalette::WindowText);
}

void OneLineLabel::setKept(KeptPart kept) {
    m_kept = kept;
    update();
}

QString OneLineLabel::shownText() const {
    const QFontMetricsF metrics(font());
    // A kept part wins over m_mode; with none, the mode chosen at construction applies.
    if (!m_kept.isEmpty())
        return OneLine::elided(text(), metrics, contentsRect().width(), m_kept);
    return OneLine::elided(text(), metrics, contentsRect().width(), m_mode);
}

qreal OneLineLabel::textWidth() const {
    // Measured again when the text or font differs from the last measurement, or when nothing was
    // measured yet (-1).
    if (m_textWidth < 0 || m_measuredText != text() || m_measuredFont != font()) {
        m_measuredText = text();
        m_measuredFont = font();
        // Flattened first, so the width matches the text shownText() draws.
        m_textWidth = QFontMetricsF(font()).horizontalAdvance(OneLine::flattened(text()));
    }
    return m_textWidth;
}

QSize OneLineLabel::sizeHint() const {
    const QFontMetricsF metrics(font());
    const auto margins = contentsMargins();
    // Rounded up: a label a fraction narrower than its text would elide it.
    return QSize(int(std::ceil(textWidth())), int(std::ceil(metrics.height()))).grownBy(margins);
}

QSize OneLineLabel::minimumSizeHint() const {
    const QFontMetricsF metrics(font());
    // The least the label allows: room for the ellipsis alone, one line high.
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))),
        int(std::ceil(metrics.height())))
        .grownBy(contentsMargins());
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color());
    // QLabel's own painting is bypassed, so its wrapping and text formats never apply here.
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

OneLineLabel* itemTitleLabel(const SessionItem& item, const QFont& font, const QColor& color) {
    // The kept part's positions refer to distinctTitle(); where they fall outside it, elided()
    // falls back to right elision.
    auto* label = new OneLineLabel(item.distinctTitle(), font, color);
    label->setKept(item.distinctPart());
    return label;
}
