/*
 * Keeps user texts from being read as markup or shortcuts: labels get the plain text format,
 * tooltips that Qt would take for rich text are escaped, and menu texts are flattened with their
 * ampersands doubled.
 */
#include "look/plain_text.h"

#include <QLabel>
#include <QString>
#include <QTextDocument>

#include "look/one_line.h"

QLabel* plainLabel(const QString& text, const QFont& font, const QColor& color, bool wrap) {
    auto* label = new QLabel(text);
    setPlainLook(label, font, color, wrap);
    return label;
}

void setPlainLook(QLabel* label, const QFont& font, const QColor& color, bool wrap) {
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(wrap);
    label->setFont(font);
    label->setForegroundRole(QPalette::WindowText);
    auto palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(plainToolTip(text));
}

QString plainToolTip(const QString& text) {
    return Qt::mightBeRichText(text)
        ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped())
        : text;
}

QString plainMenuText(const QString& text) {
    // A tab would start the entry's shortcut column, a line feed a second line.
    return OneLine::flattened(text).replace(u'&', QStringLiteral("&&"));
}
