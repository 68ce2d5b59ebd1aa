#pragma once

#include <QLabel>

#include "look/shaped_text.h"

// Wrapping plain text the user can select and copy. While a page is built, its layouts ask a
// label's sizes at several widths again and again, and a label lays its whole text out anew
// for each answer; this one measures its text shaped once (ShapedText) and draws as a label.
class SelectableLabel : public QLabel {
public:
    SelectableLabel(const QString& text, const QFont& font, const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

private:
    // The measured text as the label now is.
    const ShapedText& shaped() const;

    mutable ShapedText m_shaped{ShapedText::Stacking::document, QTextOption::WordWrap};
};
