/*
 * Keeps one QTextLayout per text and font and reuses it, so wrapping at a new width only breaks
 * lines again instead of shaping the glyphs anew. Each setter that changes something calls forget,
 * which drops the layout and every cached measure. heightForWidth, naturalSize and narrowestWidth
 * each cache their own answer and go through layOut, which returns at once when the width equals
 * the last one laid out. laidOut hands out the shared layout, whose lines change whenever any
 * later measure asks for another width.
 */
#include "look/shaped_text.h"

#include <cmath>

#include <QFontMetricsF>

namespace {

// Dragging the window's edge asks about every width on the way.
constexpr qsizetype kKeptHeights = 16;
// Wide enough that only line feeds break the text.
constexpr qreal kUnbounded = 1e6;

} // namespace

ShapedText::ShapedText(Stacking stacking, QTextOption::WrapMode wrap)
    : m_stacking(stacking)
    , m_wrap(wrap) {}

ShapedText::~ShapedText() = default;

void ShapedText::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    forget();
}

void ShapedText::setFont(const QFont& font) {
    // A font equal in value but carrying a different resolve mask still counts as a change.
    if (font == m_font && font.resolveMask() == m_font.resolveMask())
        return;
    m_font = font;
    forget();
}

void ShapedText::setFormats(const QList<QTextLayout::FormatRange>& formats) {
    // Formats are not compared, so every call forgets the measures.
    m_formats = formats;
    forget();
}

void ShapedText::setLineSpacing(qreal extra) {
    if (extra == m_lineSpacing)
        return;
    m_lineSpacing = extra;
    forget();
}

void ShapedText::forget() {
    m_layout.reset();
    m_heights.clear();
    m_natural = QSizeF();
    m_narrowest = -1;
}

qreal ShapedText::layOut(qreal width) const {
    if (!m_layout) {
        // Line feeds break lines as they do in a label.
        auto text = m_text;
        text.replace(u'\n', QChar::LineSeparator);
        m_layout = std::make_unique<QTextLayout>(text, m_font);
        m_layout->setFormats(m_formats);
        QTextOption option;
        option.setWrapMode(m_wrap);
        m_layout->setTextOption(option);
    } else if (width == m_laidOutWidth) {
        return m_laidOutHeight;
    }
    // The glyphs shaped by an earlier layout stay: only the lines are made again.
    const qreal leading = m_stacking == Stacking::label ? QFontMetricsF(m_font).leading() : 0;
    m_layout->beginLayout();
    qreal y = 0;
    bool first = true;
    for (auto line = m_layout->createLine(); line.isValid(); line = m_layout->createLine()) {
        line.setLineWidth(width);
        if (!first) {
            y += m_lineSpacing + leading;
            if (m_stacking == Stacking::label)
                y = std::ceil(y);
        }
        first = false;
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    m_layout->endLayout();
    m_laidOutWidth = width;
    // Empty text makes no lines, so the height of one line of the font is reported instead of
    // zero.
    m_laidOutHeight = first ? QFontMetricsF(m_font).height() : y;
    return m_laidOutHeight;
}

int ShapedText::heightForWidth(int width) const {
    // Widths below 1 are raised to 1, so 0 and negative widths share one cache entry.
    width = std::max(width, 1);
    if (const auto known = m_heights.constFind(width); known != m_heights.cend())
        return *known;
    const int height = int(std::ceil(layOut(width)));
    // When 16 widths are held, the whole cache is emptied instead of dropping one entry, which
    // keeps its size bounded.
    if (m_heights.size() >= kKeptHeights)
        m_heights.clear();
    m_heights.insert(width, height);
    return height;
}

QSizeF ShapedText::naturalSize() const {
    if (m_natural.isEmpty()) {
        const auto height = layOut(kUnbounded);
        m_natural = QSizeF(m_layout->maximumWidth(), height);
    }
    return m_natural;
}

qreal ShapedText::narrowestWidth() const {
    if (m_narrowest < 0) {
        // Lines of no width hold as little as the wrapping allows: a word, or a character.
        layOut(0);
        m_narrowest = 0;
        for (int i = 0; i < m_layout->lineCount(); ++i)
            m_narrowest = std::max(m_narrowest, m_layout->lineAt(i).naturalTextWidth());
    }
    return m_narrowest;
}

const QTextLayout& ShapedText::laidOut(qreal width) const {
    layOut(width);
    return *m_layout;
}
