#include "look/name_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"

NamePrompt::NamePrompt(const Options& options, const QString& initial,
    std::function<void(const QString&)> confirm, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent)
    , m_field(new QLineEdit(initial))
    , m_confirm(std::move(confirm))
    , m_cancel(std::move(cancel)) {
    setWindowModality(Qt::WindowModal);
    setWindowTitle(options.title);
    setFixedWidth(options.width);
    SheetFrame::apply(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(
        plainLabel(options.title, Theme::text(15, Theme::Weight::semibold), Theme::ink()));
    if (!options.message.isEmpty())
        layout->addWidget(plainLabel(options.message, Theme::text(13), Theme::inkSoft(), true));
    m_field->setPlaceholderText(options.placeholder);
    m_field->selectAll();
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Escape rejects the dialog by itself; Return presses the default button.
    auto* cancelButton = new QPushButton(L(QStringLiteral("Anuluj")));
    auto* confirmButton = new QPushButton(options.confirm);
    confirmButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &NamePrompt::reject);
    connect(confirmButton, &QPushButton::clicked, this, &NamePrompt::accept);
    buttons->addWidget(cancelButton);
    buttons->addWidget(confirmButton);
    layout->addLayout(buttons);
    m_field->setFocus();
}

void NamePrompt::accept() {
    if (!std::exchange(m_answered, true) && m_confirm)
        m_confirm(m_field->text());
    QDialog::accept();
}

void NamePrompt::reject() {
    if (!std::exchange(m_answered, true) && m_cancel)
        m_cancel();
    QDialog::reject();
}
