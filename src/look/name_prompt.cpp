/*
 * Builds a window-modal sheet asking for a name: a title, a message shown only when there is one,
 * a field holding the initial text selected, and Cancel and confirm buttons. Every text comes from
 * `setOptions`, which runs once in the constructor and, through `open`, again on each language
 * change. `open` makes the prompt delete itself on close and returns at once. `accept` and
 * `reject` share one flag, so only the first of them to run calls its callback, and then each
 * closes the dialog.
 */
#include "look/name_prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "appstate/language_changes.h"
#include "library/localization.h"
#include "look/plain_text.h"
#include "look/sheet_frame.h"
#include "look/theme.h"

NamePrompt::NamePrompt(const Options& options, const QString& initial,
    std::function<void(const QString&)> confirm, std::function<void()> cancel, QWidget* parent)
    : QDialog(parent)
    , m_title(plainLabel(QString(), Theme::text(15, Theme::Weight::semibold), Theme::ink()))
    , m_message(plainLabel(QString(), Theme::text(13), Theme::inkSoft(), true))
    , m_field(new QLineEdit(initial))
    , m_cancelButton(new QPushButton)
    , m_confirmButton(new QPushButton)
    , m_confirm(std::move(confirm))
    , m_cancel(std::move(cancel)) {
    // Blocks input only to the window it opens over, not the whole application.
    setWindowModality(Qt::WindowModal);
    SheetFrame::apply(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(14);
    layout->addWidget(m_title);
    layout->addWidget(m_message);
    // Selected, so typing replaces the initial name at once.
    m_field->selectAll();
    layout->addWidget(m_field);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    // Escape rejects the dialog by itself; Return presses the default button.
    m_confirmButton->setDefault(true);
    connect(m_cancelButton, &QPushButton::clicked, this, &NamePrompt::reject);
    connect(m_confirmButton, &QPushButton::clicked, this, &NamePrompt::accept);
    buttons->addWidget(m_cancelButton);
    buttons->addWidget(m_confirmButton);
    layout->addLayout(buttons);
    setOptions(options);
    m_field->setFocus();
}

NamePrompt* NamePrompt::open(AppState& state, std::function<Options()> options,
    const QString& initial, std::function<void(const QString&)> confirm,
    std::function<void()> cancel, QWidget* parent) {
    auto* prompt
        = new NamePrompt(options(), initial, std::move(confirm), std::move(cancel), parent);
    // The prompt deletes itself when closed; the returned pointer holds only until then.
    prompt->setAttribute(Qt::WA_DeleteOnClose);
    LanguageChanges::follow(
        state, prompt, [prompt, options = std::move(options)] { prompt->setOptions(options()); });
    // Qualified because the static `open` hides the base's; it shows the prompt without blocking.
    prompt->QDialog::open();
    return prompt;
}

void NamePrompt::setOptions(const Options& options) {
    setWindowTitle(options.title);
    setFixedWidth(options.width);
    m_title->setText(options.title);
    m_message->setText(options.message);
    // Hidden when empty so the layout leaves no gap for it.
    m_message->setVisible(!options.message.isEmpty());
    m_field->setPlaceholderText(options.placeholder);
    m_cancelButton->setText(L(QStringLiteral("Anuluj")));
    m_confirmButton->setText(options.confirm);
}

void NamePrompt::accept() {
    // The first answer wins: after confirming, a later reject when the dialog closes calls
    // nothing.
    if (!std::exchange(m_answered, true) && m_confirm)
        m_confirm(m_field->text());
    QDialog::accept();
}

void NamePrompt::reject() {
    if (!std::exchange(m_answered, true) && m_cancel)
        m_cancel();
    QDialog::reject();
}
