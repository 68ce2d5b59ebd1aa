#include "mainwindow/main_window.h"

#include <QStackedWidget>

#include "appstate/app_state.h"
#include "mainwindow/pages/page_stack.h"
#include "processing/account.h"
#include "processing/views/login_view.h"

MainWindow::MainWindow(AppState& state, Account& account, QWidget* parent)
    : QMainWindow(parent)
    , m_state(state)
    , m_account(account)
    , m_pages(new QStackedWidget(this))
    , m_content(new PageStack(state, PageStack::standardPages(), m_pages))
    , m_signIn(LoginView::over(account, m_pages)) {
    setWindowTitle(QStringLiteral("Vessamoor"));
    setMinimumSize(1100, 680);
    resize(1360, 860);
    m_pages->addWidget(m_content);
    m_pages->addWidget(m_signIn);
    setCentralWidget(m_pages);

    connect(&m_account, &Account::changed, this, &MainWindow::updatePage);
    connect(&m_state, &AppState::configChanged, this, &MainWindow::updatePage);
    updatePage();
}

bool MainWindow::showsSignIn() const {
    return m_pages->currentWidget() == m_signIn;
}

void MainWindow::updatePage() {
    const bool signIn = !m_account.token() && m_state.config.onboarded.value_or(false);
    m_pages->setCurrentWidget(signIn ? m_signIn : m_content);
}
