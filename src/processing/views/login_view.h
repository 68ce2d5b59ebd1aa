#pragma once

#include <functional>
#include <optional>

#include <QWidget>

class Account;
class QLabel;
class QLineEdit;
class GhostButton;
class HoverButton;
class Spinner;

// The sign-in screen the main window shows while no server token is stored: the brand, a
// title, what the account is for, the last sign-in error and the button that opens the
// sign-in page in the browser; when no browser could be opened, the page's address with a
// button that copies it. It shows the account's state and calls back; nothing more.
class LoginView : public QWidget {
    Q_OBJECT
public:
    struct State {
        bool busy = false; // a sign-in waits for the browser
        std::optional<QString> error; // the last failure, already localised
        std::optional<QString> address; // the sign-in page, to be opened by hand
    };
    struct Actions {
        std::function<void()> signIn;
        // The browser says nothing when it is closed: this gives up the waiting sign-in.
        std::function<void()> cancel;
    };

    LoginView(const State& state, Actions actions, QWidget* parent = nullptr);
    // Follows the account: its busy flag and error, its sign-in and cancel.
    static LoginView* over(Account& account, QWidget* parent = nullptr);

    void setState(const State& state);
    const State& state() const { return m_state; }

    // For tests: the parts whose look follows the state.
    HoverButton* signInButton() const { return m_signIn; }
    QLabel* errorLabel() const { return m_error; }
    QWidget* addressRow() const { return m_addressRow; }
    QLineEdit* addressField() const { return m_address; }
    GhostButton* copyButton() const { return m_copy; }
    Spinner* spinner() const { return m_spinner; }
    GhostButton* cancelButton() const { return m_cancel; }
    QWidget* column() const { return m_column; }

private:
    QWidget* buildAddressRow();

    State m_state;
    Actions m_actions;
    QWidget* m_column;
    QLabel* m_error;
    QWidget* m_addressRow;
    QLineEdit* m_address;
    GhostButton* m_copy;
    HoverButton* m_signIn;
    Spinner* m_spinner;
    GhostButton* m_cancel;
};
