/*
 * Builds the dialog on the stack with a title, a wrapped explanation, a text field holding the
 * stored name, and Save and Cancel buttons whose roles are wired to accept and reject, then blocks
 * in exec until one of them ends it.
 */
#include "itempage/speaker_name_dialog.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/text_field.h"
#include "look/theme.h"

namespace {

// Spaces only: a name keeps any other white space the user typed.
QString trimSpaces(const QString& text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Example: "  Ann\t " keeps its tab: begin stops at 'A' and end stops after the tab, giving
    // "Ann\t"; a text of spaces only gives an empty string.
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::optional<QString> askSpeakerName(const QString& storedName, QWidget* parent) {
    QDialog dialog(parent);
    dialog.setWindowTitle(L(QStringLiteral("Nazwa mówcy")));
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(22, 22, 22, 18);
    column->setSpacing(12);
    auto* title = new QLabel(L(QStringLiteral("Nazwa mówcy")));
    title->setFont(Theme::display(16, Theme::Weight::bold));
    column->addWidget(title);
    auto* message = new QLabel(L(QStringLiteral(
        "Nazwa pojawi się przy wszystkich wypowiedziach tej osoby w tym nagraniu.")));
    message->setWordWrap(true);
    message->setFont(Theme::text(13));
    column->addWidget(message);
    auto* field = roundedTextField(L(QStringLiteral("np. Ksawery")));
    field->setObjectName(QStringLiteral("speakerName"));
    field->setText(storedName);
    // Selected so that the first keystroke replaces the stored name instead of appending to it.
    field->selectAll();
    column->addWidget(field);
    auto* buttons = new QDialogButtonBox;
    auto* save = buttons->addButton(L(QStringLiteral("Zapisz")), QDialogButtonBox::AcceptRole);
    buttons->addButton(L(QStringLiteral("Anuluj")), QDialogButtonBox::RejectRole);
    save->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);
    dialog.setFixedWidth(380);
    // Cancel, Escape or closing the window all end as rejected and give nullopt; an accepted empty
    // field still returns an empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return trimSpaces(field->text());
}
