#include "look/selectable_label.h"

#include "look/plain_text.h"

SelectableLabel::SelectableLabel(const QString& text, const QFont& font, const QColor& color) {
    setPlainLook(this, font, color, true);
    setText(text);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

int SelectableLabel::heightForWidth(int width) const {
    Measured now{text(), font(), contentsMargins()};
    if (now != m_measured) {
        m_measured = std::move(now);
        m_heights.clear();
    }
    if (const auto found = m_heights.constFind(width); found != m_heights.constEnd())
        return *found;
    return *m_heights.insert(width, QLabel::heightForWidth(width));
}
