/*
 * Builds the account settings page and keeps it in step with an Account. The constructor lays out
 * the signed-in rows, the signed-out text and the privacy notice, over wires the page to the
 * Account's changes, and setUser switches between the signed-in and signed-out look.
 */
#include "processing/views/account_settings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "library/localization.h"
#include "look/destructive_text_button.h"
#include "look/form_group.h"
#include "look/plain_text.h"
#include "look/theme.h"

AccountSettings::AccountSettings(
    const std::optional<Account::User>& user, std::function<void()> signOut, QWidget* parent)
    : SettingsPage(L("Konto"), QStringLiteral("person.crop.circle"), parent)
    , m_signOut(std::move(signOut)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);

    layout->addWidget(sectionTitle(L("Konto")));
    auto* account = new FormGroup;
    m_who = plainLabel(QString(), Theme::text(14), Theme::inkSoft());
    m_plan = plainLabel(QString(), Theme::text(14), Theme::inkSoft());
    // m_userRows gathers the rows shown only while someone is signed in, so setUser can hide them
    // together.
    m_userRows << account->addRow(FormGroup::labelledRow(L("Zalogowano"), m_who));
    m_userRows << account->addRow(FormGroup::labelledRow(L("Plan"), m_plan));
    m_signOutButton = new DestructiveTextButton(L("Wyloguj"), [this] {
        // An empty sign-out function makes the button do nothing.
        if (m_signOut)
            m_signOut();
    });
    m_userRows << account->addRow(m_signOutButton);
    m_signedOut = plainLabel(L("Nie zalogowano."), Theme::text(14), Theme::ink());
    account->addRow(m_signedOut);
    layout->addWidget(account);
    layout->addSpacing(14);

    auto* notice = new FormGroup;
    auto* text = plainLabel(
        L("Na serwer Vessamoor trafia tylko: e-mail Twojego konta, plan i dzienne liczniki "
          "(liczba nagrań, minuty, analizy). Nagrania, transkrypcje i notatki zostają na Twoim "
          "komputerze."),
        Theme::text(12), Theme::inkSoft(), true);
    notice->addRow(text);
    layout->addWidget(notice);
    layout->addStretch();

    setUser(user);
}

AccountSettings* AccountSettings::over(Account& account, QWidget* parent) {
    auto* view = new AccountSettings(
        account.user(), [&account] { account.signOut(); }, parent);
    // The view is the connection's context, so the connection ends with the view; the Account must
    // outlive the view, since both lambdas hold a reference to it.
    connect(&account, &Account::changed, view, [view, &account] { view->setUser(account.user()); });
    return view;
}

void AccountSettings::setUser(const std::optional<Account::User>& user) {
    if (user) {
        m_who->setText(signedInAs(*user));
        m_plan->setText(planText(*user));
    }
    for (auto* row : m_userRows)
        row->setVisible(user.has_value());
    // The signed-out text is shown through its parent widget, always the opposite of the user
    // rows.
    m_signedOut->parentWidget()->setVisible(!user);
    update();
}

QString AccountSettings::signedInAs(const Account::User& user) {
    return user.email.value_or(user.name.value_or(L(QStringLiteral("Konto Vessamoor"))));
}

QString AccountSettings::planText(const Account::User& user) {
    return user.plan == u"pro" ? QStringLiteral("Pro") : QStringLiteral("Free (beta)");
}
