/*
 * Keeps a QTextEdit's height fitted to its wrapped text. Each document relayout, resize and font
 * change calls fitHeight. fitHeight wraps the text at the viewport's width, takes the text's or
 * placeholder's height, clamps it to the line limit and fixes the widget to it. Key and paste
 * handling hold a single-paragraph field to one line of text.
 */
#include "look/growing_text_field.h"

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>

GrowingTextField::GrowingTextField(Shape shape, QWidget* parent)
    : QTextEdit(parent)
    , m_shape(shape) {
    setAcceptRichText(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(
        m_shape.maxLines > 0 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Tab moves the focus on instead of typing a tab.
    setTabChangesFocus(true);
    // With no document margin, the document's height is the text's alone.
    document()->setDocumentMargin(0);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // Fixed vertically: only fitHeight sets the height.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
        [this] { fitHeight(); });
    fitHeight();
}

void GrowingTextField::fitHeight() {
    // At least 1, so a field not yet laid out still wraps at some width.
    const int width = std::max(viewport()->width(), 1);
    document()->setTextWidth(width);
    qreal content = document()->size().height();
    // Never lower than the placeholder, which wraps as the text does: an empty field shows it
    // whole, and the first letter typed does not shrink the field.
    if (!placeholderText().isEmpty())
        content = std::max<qreal>(content,
            fontMetrics()
                .boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::AlignTop | Qt::TextWordWrap,
                    placeholderText())
                .height());
    if (m_shape.maxLines > 0) {
        const qreal line = fontMetrics().lineSpacing();
        // Example: maxLines 4 with a line spacing of 18 keeps the content between 18 and 72, for a
        // height of 20 to 74.
        content = std::clamp(content, line, m_shape.maxLines * line);
    }
    const int height = int(std::ceil(content)) + 2;
    if (height != this->height())
        setFixedHeight(height);
}

void GrowingTextField::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // In a single-paragraph field, Shift+Return submits as well.
    const bool breaksLine = !m_shape.singleParagraph && event->modifiers() & Qt::ShiftModifier;
    if (enter && !breaksLine) {
        if (onSubmit)
            onSubmit();
        // Return is used up even when there is no onSubmit, so it never inserts a break.
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void GrowingTextField::insertFromMimeData(const QMimeData* source) {
    if (!m_shape.singleParagraph) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    if (source && source->hasText()) {
        auto text = source->text();
        // The pair is replaced first, so a Windows line end becomes one space, not two.
        text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        text.replace(u'\n', u' ').replace(u'\r', u' ');
        insertPlainText(text);
    }
}

void GrowingTextField::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    fitHeight();
}

void GrowingTextField::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        fitHeight();
}
