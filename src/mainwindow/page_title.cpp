/*
 * Builds a page heading from a caption and a title, shown either as an editable single-paragraph
 * field or as a read-only paragraph, with font size set by the title's length. m_text holds the
 * stored title, while value() reads the field when there is one, so the two differ while an edit
 * is pending. The field's submit and a non-spontaneous hide both pass the field's text to
 * m_onCommit; the hide does so only when the text differs from the flattened stored title. setText
 * refreshes the font and the shown text.
 */
#include "mainwindow/page_title.h"

#include <QHideEvent>
#include <QTextEdit>
#include <QVBoxLayout>

#include "library/graphemes.h"
#include "library/localization.h"
#include "look/growing_text_field.h"
#include "look/kicker.h"
#include "look/one_line.h"
#include "look/paragraph.h"
#include "look/theme.h"

PageTitle::PageTitle(const QString& kicker, const QString& text, bool editable,
    std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_onCommit(std::move(onCommit)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    layout->addWidget(new Kicker(kicker));
    if (editable) {
        auto* field = new GrowingTextField({.singleParagraph = true});
        // Hands on the field's text on every submit, changed or not; the hide path is the one that
        // skips unchanged text.
        field->onSubmit = [this] {
            if (m_onCommit)
                m_onCommit(value());
        };
        field->setPlaceholderText(L(QStringLiteral("Bez tytułu")));
        auto palette = field->palette();
        palette.setColor(QPalette::Text, Theme::ink());
        // A transparent base lets the page background show through, so the field looks like plain
        // title text.
        palette.setColor(QPalette::Base, Qt::transparent);
        field->setPalette(palette);
        field->setFont(titleFont());
        // The field shows the flattened text, which is why later checks flatten m_text before
        // comparing it with value().
        field->setPlainText(OneLine::flattened(text));
        m_field = field;
        layout->addWidget(field);
    } else {
        m_label = new Paragraph(OneLine::flattened(text), titleFont(), Theme::ink());
        layout->addWidget(m_label);
    }
}

// Three sizes, with 28 and 48 as the thresholds passed to Graphemes::cut: when the cut at 28 gives
// nothing the size is 60, when the cut at 48 gives something it is 40, and otherwise 50.
int PageTitle::fontSize(const QString& text) {
    if (!Graphemes::cut(text, 28))
        return 60;
    return Graphemes::cut(text, 48) ? 40 : 50;
}

qreal PageTitle::tracking(const QString& text) {
    // Only the largest size, 60, gets the tighter −2 spacing; 50 and 40 both use −1.2.
    return fontSize(text) == 60 ? -2 : -1.2;
}

QFont PageTitle::titleFont() const {
    return Theme::display(fontSize(m_text), Theme::Weight::bold, tracking(m_text));
}

void PageTitle::setText(const QString& text) {
    // Returns early only when both the stored title and the field already match, so a field
    // holding an edit not yet handed on is reset even if the stored title is the same.
    if (text == m_text && value() == OneLine::flattened(text))
        return;
    m_text = text;
    if (m_field) {
        // The font is set again because the new length may fall into another size tier.
        m_field->setFont(titleFont());
        m_field->setPlainText(OneLine::flattened(text));
    } else {
        // The label is rebuilt with the new text and font; the new Paragraph takes the old one's
        // slot in the layout before the old one is deleted, so it stays below the caption.
        auto* label = new Paragraph(OneLine::flattened(text), titleFont(), Theme::ink());
        layout()->replaceWidget(m_label, label);
        delete m_label;
        m_label = label;
    }
}

QString PageTitle::value() const {
    return m_field ? m_field->toPlainText() : m_text;
}

void PageTitle::hideEvent(QHideEvent* event) {
    // Leaving the page hides it; a minimised window (a spontaneous hide) keeps the edit open.
    if (!event->spontaneous())
        commit();
    QWidget::hideEvent(event);
}

void PageTitle::commit() {
    // Skips read-only titles and text equal to the flattened stored title, so an edit already
    // handed on is not sent again once m_text holds it.
    if (m_field && m_onCommit && value() != OneLine::flattened(m_text))
        m_onCommit(value());
}
