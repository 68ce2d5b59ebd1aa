#pragma once

#include <memory>
#include <optional>

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QTextLayout>
#include <QWidget>

// Plain text that wraps onto as many lines as it needs, with optional extra space between lines
// and runs in other formats (a bold name before the rest). Never rich text. The text is shaped
// once and its height kept for each width a layout asks about: a page of many paragraphs is
// measured many times over before it shows.
class Paragraph : public QWidget {
    Q_OBJECT
public:
    Paragraph(
        const QString& text, const QFont& font, const QColor& color, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setLineSpacing(qreal extra);
    // Formats of parts of the text (by character position), over the paragraph's own.
    void setFormats(const QList<QTextLayout::FormatRange>& formats);

    // The baseline of the first line, from the top.
    qreal firstBaseline() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Breaks the shaped text into lines of `width`; returns the height they take.
    qreal layOut(qreal width) const;
    // What was shaped or measured no longer holds: the text's font, formats or spacing changed.
    void forget();

    QString m_text;
    QColor m_color;
    qreal m_lineSpacing = 0;
    QList<QTextLayout::FormatRange> m_formats;
    // Shaped on first use; its lines are those of the last width laid out.
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable qreal m_laidOutWidth = -1;
    mutable qreal m_laidOutHeight = 0;
    mutable QHash<int, int> m_heights; // by width
    mutable std::optional<QSize> m_sizeHint;
};
