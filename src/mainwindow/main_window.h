#pragma once

#include <QMainWindow>

class Account;
class AppState;
class PageStack;
class QStackedWidget;

// The main window: the sign-in screen in place of the content while no server token is stored
// and the first-run walk-through is done, the library content otherwise.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppState& state, Account& account, QWidget* parent = nullptr);

    // True while the sign-in screen is shown.
    bool showsSignIn() const;

private:
    void updatePage();

    AppState& m_state;
    Account& m_account;
    QStackedWidget* m_pages;
    PageStack* m_content;
    QWidget* m_signIn;
};
