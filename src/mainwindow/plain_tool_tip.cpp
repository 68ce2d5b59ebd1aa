/*
 * Text that Qt would take for markup is escaped and wrapped in a pre-wrap paragraph, keeping its
 * spaces and line breaks.
 */
#include "mainwindow/plain_tool_tip.h"

#include <QString>
#include <QTextDocument>
#include <QWidget>

void setPlainToolTip(QWidget* widget, const QString& text) {
    widget->setToolTip(Qt::mightBeRichText(text)
            ? QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped())
            : text);
}
