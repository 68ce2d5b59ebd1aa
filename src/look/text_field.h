#pragma once

class QLineEdit;
class QString;

// A one-line text field with a thin rounded border on the card colour, in the text type.
QLineEdit* roundedTextField(const QString& placeholder);
