#pragma once

class QLineEdit;
class QString;

// A one-line text field with a thin rounded border on the card colour, in the text type.
QLineEdit* roundedTextField(const QString& placeholder);

// Shows a stored value in a field that writes through as the user types: the text is set only
// when it differs, so the cursor of the user typing stays where it is.
void showStoredText(QLineEdit* field, const QString& text);
