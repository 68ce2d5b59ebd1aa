/*
 * Creates a window-modal dialog over the window of a given widget, or raises the one a caller's
 * QPointer already holds, and fills it with content built by a function that receives the dialog's
 * close action.
 */
#include "look/sheet_dialog.h"

#include <QVBoxLayout>

#include "look/sheet_frame.h"

void SheetDialog::present(QPointer<SheetDialog>& shown, QWidget* over, const Content& content) {
    if (!shown) {
        // Because the dialog deletes itself on close, the QPointer becomes null and the next call
        // builds a new sheet.
        shown = new SheetDialog(over, content);
        shown->open();
    }
    shown->raise();
    shown->activateWindow();
}

SheetDialog::SheetDialog(QWidget* over, const Content& content)
    : QDialog(over ? over->window() : nullptr) {
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Vessamoor"));
    SheetFrame::apply(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // The close action checks a guarded pointer, so calling it after the dialog is gone does
    // nothing.
    const QPointer<SheetDialog> self(this);
    m_content = content([self] {
        if (self)
            self->close();
    });
    layout->addWidget(m_content);
}
