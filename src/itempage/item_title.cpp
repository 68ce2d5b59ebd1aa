/*
 * A kicker label over a frameless title edit; m_text remembers the last text committed or given,
 * and the commit callback runs only when the field differs from it, so Return followed by leaving
 * the field reports one change.
 */
#include "itempage/item_title.h"

#include <QLineEdit>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/kicker.h"
#include "look/theme.h"

ItemTitle::ItemTitle(const QString& kicker, const QString& text,
    std::function<void(const QString&)> onCommit, QWidget* parent)
    : QWidget(parent)
    , m_kicker(new Kicker(kicker))
    , m_field(new QLineEdit(text))
    , m_text(text)
    , m_onCommit(std::move(onCommit)) {
    m_field->setFont(Theme::display(38, Theme::Weight::bold, -0.6));
    m_field->setFrame(false);
    m_field->setPlaceholderText(L("Bez tytułu"));
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; padding: 0; }"));
    m_field->setCursorPosition(0);
    connect(m_field, &QLineEdit::editingFinished, this, &ItemTitle::commit);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(m_kicker);
    column->addWidget(m_field);
}

void ItemTitle::setTexts(const QString& kicker, const QString& text) {
    m_kicker->setText(kicker);
    // An outside update never replaces text while the field has focus, and m_text stays as it was,
    // so the typed text still counts as a change when committed.
    if (text == m_text || m_field->hasFocus())
        return;
    m_text = text;
    m_field->setText(text);
    // Cursor at 0 so a long title shows its start.
    m_field->setCursorPosition(0);
}

QString ItemTitle::value() const {
    return m_field->text();
}

void ItemTitle::commit() {
    if (m_field->text() == m_text)
        return;
    // m_text is updated before the callback, so a second editingFinished with the same text
    // returns early.
    m_text = m_field->text();
    if (m_onCommit)
        m_onCommit(m_text);
}
