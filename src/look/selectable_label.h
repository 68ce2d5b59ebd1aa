#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>

// Wrapping plain text the user can select and copy. While a page is built, its layouts ask a
// label's height at a few widths again and again, and each answer lays the whole text out anew;
// the answers are kept while the text, the font and the margins stay the same.
class SelectableLabel : public QLabel {
public:
    SelectableLabel(const QString& text, const QFont& font, const QColor& color);

    int heightForWidth(int width) const override;

private:
    struct Measured {
        QString text;
        QFont font;
        QMargins margins;
        bool operator==(const Measured&) const = default;
    };

    mutable Measured m_measured;
    mutable QHash<int, int> m_heights; // by width, for m_measured
};
