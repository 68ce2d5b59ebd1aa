#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QTextLayout>
#include <QWidget>

// Plain text that wraps onto as many lines as it needs, with optional extra space between lines
// and runs in other formats (a bold name before the rest). Never rich text.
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
    // Lays the text out at `width`; returns the height it takes.
    qreal layOut(QTextLayout& layout, qreal width) const;

    QString m_text;
    QColor m_color;
    qreal m_lineSpacing = 0;
    QList<QTextLayout::FormatRange> m_formats;
};
