/*
 * Builds QLineEdits styled by a stylesheet made from the theme's colours, and writes a stored
 * value into a field only when the value differs from the field's text.
 */
#include "look/text_field.h"

#include <QLineEdit>

#include "look/theme.h"

QLineEdit* roundedTextField(const QString& placeholder) {
    auto* field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    field->setFont(Theme::text(13));
    field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 6px; padding: 5px 8px; }"
                       " QLineEdit:focus { border-color: %4; }")
            .arg(Theme::card().name(), Theme::ink().name(), Theme::border().name(),
                Theme::withOpacity(Theme::coral(), 0.6).name(QColor::HexArgb)));
    return field;
}

void showStoredText(QLineEdit* field, const QString& text) {
    if (field->text() != text)
        field->setText(text);
}
