#pragma once

class QColor;
class QFont;
class QLabel;
class QString;
class QWidget;

// Texts are always shown as plain text: Qt would otherwise render a text that looks like
// markup (a name, an e-mail or an error with tags in it) as rich text.

// A label in the given font and colour (also inside buttons, whose text colour differs).
QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap = false);
// Gives `label` the plain text, font, colour and wrapping of `plainLabel`.
void setPlainLook(QLabel* label, const QFont& font, const QColor& color, bool wrap);

void setPlainToolTip(QWidget* widget, const QString& text);
// The tooltip text that shows `text` as it stands.
QString plainToolTip(const QString& text);
// A menu entry's text that shows `text` as it stands, on one line (OneLine): "&" would otherwise
// mark a shortcut and a tab start the shortcut column.
QString plainMenuText(const QString& text);
