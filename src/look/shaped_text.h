#pragma once

#include <memory>

#include <QFont>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <QTextOption>

// A plain text shaped once and broken into lines at whatever width is asked. Layouts measure a
// wrapping text at many widths while a page is built; shaping it anew for each (as a label or a
// text document does) is what made long texts slow to show.
class ShapedText {
public:
    // How the lines stack: touching, as in a text document (and a selectable label), or a
    // font's leading apart with each line on a whole pixel, as a plain label draws them.
    enum class Stacking { document, label };

    // Where a line may break: at spaces only (a word longer than the line overflows it, as in
    // a label), or inside a word too when it would not fit.
    explicit ShapedText(Stacking stacking = Stacking::document,
        QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere);
    ~ShapedText();

    // Each change forgets what was measured.
    void setText(const QString& text);
    void setFont(const QFont& font);
    // Formats of parts of the text (by character position), over the font.
    void setFormats(const QList<QTextLayout::FormatRange>& formats);
    // Extra space between lines.
    void setLineSpacing(qreal extra);

    QString text() const { return m_text; }
    QFont font() const { return m_font; }

    // The height of the text in lines at most `width` wide, rounded up; kept per width.
    int heightForWidth(int width) const;
    // The size the text takes when only its own line feeds break it.
    QSizeF naturalSize() const;
    // The width of the longest line when every line is as narrow as it can be.
    qreal narrowestWidth() const;
    // The lines at `width`, for drawing.
    const QTextLayout& laidOut(qreal width) const;

private:
    // Breaks the shaped text into lines of `width`; returns the height they take.
    qreal layOut(qreal width) const;
    void forget();

    Stacking m_stacking;
    QTextOption::WrapMode m_wrap;
    QString m_text;
    QFont m_font;
    QList<QTextLayout::FormatRange> m_formats;
    qreal m_lineSpacing = 0;
    // Shaped on first use; its lines are those of the last width laid out.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable qreal m_laidOutWidth = -1;
    mutable qreal m_laidOutHeight = 0;
    mutable QHash<int, int> m_heights; // by width
    mutable QSizeF m_natural;          // empty until measured
    mutable qreal m_narrowest = -1;
};
