/*
 * Shows a window-modal dialog that asks for one name, with a title label, a line edit pre-filled
 * with `initial`, and Cancel and Save buttons. Both buttons end in the overridden `accept` or
 * `reject`, and Return and Escape do too. A shared `m_answered` flag makes sure the first answer
 * alone reaches `save` or `cancel`.
 */
#include "mainwindow/rename_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/plain_text.h"
#include "look/theme.h"

RenameSheet::RenameSheet(const QString& title, const QString& initial,
    std::function<void(const QString&)> save, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(initial))
    , m_save(std::move(save))
    , m_cancel(std::move(cancel)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(title);
    setFixedWidth(360);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(plainLabel(title, Theme::text(15, Theme::Weight::semibold), Theme::ink()));
    m_field->setPlaceholderText(L(QStringLiteral("Nazwa")));
    // Selecting the pre-filled text lets the first keystroke replace the old name.
    m_field->selectAll();
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Escape rejects the dialog by itself; Return presses the default button.
    auto* cancelButton = new QPushButton(L(QStringLiteral("Anuluj")));
    auto* saveButton = new QPushButton(L(QStringLiteral("Zapisz")));
    saveButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &RenameSheet::reject);
    connect(saveButton, &QPushButton::clicked, this, &RenameSheet::accept);
    buttons->addWidget(cancelButton);
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    m_field->setFocus();
}

void RenameSheet::accept() {
    // `std::exchange` sets the flag and returns its old value, so a second `accept` or a later
    // `reject` skips the callbacks. A null callback is skipped, but the dialog still closes.
    if (!std::exchange(m_answered, true) && m_save)
        m_save(m_field->text());
    QDialog::accept();
}

void RenameSheet::reject() {
    // This is the same guard as in `accept`, so `cancel` never follows a `save`, and neither
    // callback runs twice.
    if (!std::exchange(m_answered, true) && m_cancel)
        m_cancel();
    QDialog::reject();
}
