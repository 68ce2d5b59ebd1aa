#include "look/selectable_label.h"

#include <cmath>

#include <QFontMetrics>

#include "look/plain_text.h"

namespace {

// A label's preferred line is at most this many average characters long.
constexpr int kPreferredLineCharacters = 80;

} // namespace

SelectableLabel::SelectableLabel(const QString& text, const QFont& font, const QColor& color) {
    setPlainLook(this, font, color, true);
    setText(text);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

const ShapedText& SelectableLabel::shaped() const {
    m_shaped.setText(text());
    m_shaped.setFont(font());
    return m_shaped;
}

int SelectableLabel::heightForWidth(int width) const {
    const auto margins = contentsMargins();
    const int inner = std::max(width - margins.left() - margins.right(), 0);
    return shaped().heightForWidth(inner) + margins.top() + margins.bottom();
}

QSize SelectableLabel::sizeHint() const {
    // As wide as the text when that is short, else a comfortable line.
    const auto margins = contentsMargins();
    const int preferred = std::min(QFontMetrics(font()).averageCharWidth()
            * kPreferredLineCharacters,
        maximumWidth() - margins.left() - margins.right());
    const int natural = int(std::ceil(shaped().naturalSize().width()));
    const int width = std::max(std::min(natural, preferred), 1);
    return QSize(width, shaped().heightForWidth(width)).grownBy(margins);
}

QSize SelectableLabel::minimumSizeHint() const {
    // The widest word on the shortest height the text can take.
    const auto margins = contentsMargins();
    const int narrowest = int(std::ceil(shaped().narrowestWidth()));
    const int height = int(std::ceil(shaped().naturalSize().height()));
    return QSize(narrowest, height).grownBy(margins);
}
