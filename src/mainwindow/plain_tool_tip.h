#pragma once

class QString;
class QWidget;

// Sets a tooltip that is always shown as plain text: Qt would otherwise render a text that
// looks like markup (a name or an error with tags in it) as rich text.
void setPlainToolTip(QWidget* widget, const QString& text);
