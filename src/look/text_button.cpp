/*
 * A HoverButton that draws its title left-aligned and vertically centred, underlined while the
 * pointer is over it. sizeHint and baselineFromBottom measure with the same font as the paint, so
 * neighbouring text can line up with the title.
 */
#include "look/text_button.h"

#include <QPainter>

TextButton::TextButton(const QString& title, const QFont& font, const QColor& color,
    std::function<void()> action, QWidget* parent)
    : HoverButton(std::move(action), parent)
    , m_title(title)
    , m_font(font)
    , m_color(color) {
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setTitle(const QString& title) {
    if (title == m_title)
        return;
    m_title = title;
    setAccessibleName(title);
    updateGeometry();
    update();
}

QFont TextButton::labelFont() const {
    auto font = m_font;
    font.setUnderline(isHovering());
    return font;
}

int TextButton::baselineFromBottom() const {
    // The text is centred in a box one pixel taller than its line on each side.
    const QFontMetrics metrics(labelFont());
    // sizeHint adds 2 pixels to the line height, so the centred text ends 1 pixel above the bottom
    // edge; for example, a descent of 4 gives 5.
    return 1 + metrics.descent();
}

QSize TextButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    return {metrics.horizontalAdvance(m_title) + 1, metrics.height() + 2};
}

void TextButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(labelOpacity());
    painter.setFont(labelFont());
    painter.setPen(m_color);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    // Opacity is restored so that the focus ring is not dimmed along with the label.
    painter.setOpacity(1);
    paintFocusRing(painter, rect(), 4);
}
