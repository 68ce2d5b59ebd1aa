#pragma once

#include <functional>
#include <optional>

#include "look/settings_page.h"
#include "processing/account.h"

class QLabel;
class HoverButton;

// The account tab of the settings: who is signed in, the plan, signing out, and what the
// server receives. While signed out it only says so: signing in happens on the sign-in screen.
class AccountSettings : public SettingsPage {
    Q_OBJECT
public:
    AccountSettings(const std::optional<Account::User>& user, std::function<void()> signOut,
        QWidget* parent = nullptr);
    // Follows the account: its user, and "Wyloguj" signs it out.
    static AccountSettings* over(Account& account, QWidget* parent = nullptr);

    void setUser(const std::optional<Account::User>& user);

    // The value of the row "Zalogowano": the e-mail, else the name, else "Konto Vessamoor".
    static QString signedInAs(const Account::User& user);
    // "Pro" for exactly the plan "pro", "Free (beta)" for any other.
    static QString planText(const Account::User& user);

    // For tests: the parts whose look follows the user.
    QLabel* signedInValue() const { return m_who; }
    QLabel* planValue() const { return m_plan; }
    HoverButton* signOutButton() const { return m_signOutButton; }
    QLabel* signedOutText() const { return m_signedOut; }

private:
    std::function<void()> m_signOut;
    QList<QWidget*> m_userRows;
    QLabel* m_who;
    QLabel* m_plan;
    HoverButton* m_signOutButton;
    QLabel* m_signedOut;
};
