#include "look/one_line_label.h"

#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "look/one_line.h"

OneLineLabel::OneLineLabel(const QString& text, const QFont& font, const QColor& color,
    Qt::TextElideMode mode, QWidget* parent)
    : QLabel(parent)
    , m_mode(mode) {
    setTextFormat(Qt::PlainText);
    setText(text);
    setFont(font);
    setForegroundRole(QPalette::WindowText);
    setColor(color);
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

QString OneLineLabel::shownText() const {
    return OneLine::elided(text(), QFontMetricsF(font()), contentsRect().width(), m_mode);
}

qreal OneLineLabel::textWidth() const {
    if (m_textWidth < 0 || m_measuredText != text() || m_measuredFont != font()) {
        m_measuredText = text();
        m_measuredFont = font();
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
    return QSize(int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…")))),
        int(std::ceil(metrics.height())))
        .grownBy(contentsMargins());
}

void OneLineLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(color());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}
