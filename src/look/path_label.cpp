/*
 * A OneLineLabel in Theme::text(13) and Theme::ink(), eliding in the middle, that widens to fill
 * its row and carries the whole path as a plain tooltip.
 */
#include "look/path_label.h"

#include <QFontMetrics>

#include "look/plain_text.h"
#include "look/theme.h"

PathLabel::PathLabel(QWidget* parent)
    : OneLineLabel({}, Theme::text(13), Theme::ink(), Qt::ElideMiddle, parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void PathLabel::setText(const QString& text, const QColor& color) {
    OneLineLabel::setText(text);
    setColor(color);
    setPlainToolTip(this, text);
}

QSize PathLabel::minimumSizeHint() const {
    // A fixed 40-pixel minimum width, one line high.
    return {40, QFontMetrics(font()).height()};
}
