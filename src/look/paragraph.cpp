#include "look/paragraph.h"

#include <cmath>

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

namespace {

constexpr qsizetype kKeptHeights = 16;

} // namespace

Paragraph::Paragraph(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color) {
    setFont(font);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void Paragraph::setLineSpacing(qreal extra) {
    m_lineSpacing = extra;
    forget();
    updateGeometry();
    update();
}

void Paragraph::setFormats(const QList<QTextLayout::FormatRange>& formats) {
    m_formats = formats;
    forget();
    updateGeometry();
    update();
}

qreal Paragraph::firstBaseline() const {
    return QFontMetricsF(font()).ascent();
}

void Paragraph::forget() {
    m_layout.reset();
    m_heights.clear();
    m_sizeHint.reset();
}

qreal Paragraph::layOut(qreal width) const {
    if (!m_layout) {
        // Line feeds in stored texts break lines as they do in a label.
        auto text = m_text;
        text.replace(u'\n', QChar::LineSeparator);
        m_layout = std::make_unique<QTextLayout>(text, font());
        m_layout->setFormats(m_formats);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        m_layout->setTextOption(option);
    } else if (width == m_laidOutWidth) {
        return m_laidOutHeight;
    }
    // The glyphs shaped by an earlier layout stay: only the lines are made again.
    m_layout->beginLayout();
    qreal y = 0;
    bool first = true;
    for (auto line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        if (!first)
            y += m_lineSpacing;
        first = false;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_laidOutWidth = width;
    m_laidOutHeight = first ? QFontMetricsF(font()).height() : y;
    return m_laidOutHeight;
}

QSize Paragraph::sizeHint() const {
    if (!m_sizeHint) {
        const auto height = layOut(1e6);
        m_sizeHint = QSize(int(std::ceil(m_layout->maximumWidth())), int(std::ceil(height)));
    }
    return *m_sizeHint;
}

QSize Paragraph::minimumSizeHint() const {
    return {std::min(sizeHint().width(), 40), int(std::ceil(QFontMetricsF(font()).height()))};
}

int Paragraph::heightForWidth(int width) const {
    width = std::max(width, 1);
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = int(std::ceil(layOut(width)));
    // Dragging the window's edge asks about every width on the way.
    if (m_heights.size() >= kKeptHeights)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

void Paragraph::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    layOut(width());
    m_layout->draw(&painter, QPointF(0, 0));
}

void Paragraph::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        forget();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
