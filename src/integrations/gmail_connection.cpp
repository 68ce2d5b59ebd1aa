/*
 * Backs the Gmail connect step. It pre-fills the client from the keyring and runs one sign-in at a
 * time through AppState::connectGmail, reporting progress through changed and success through
 * connected.
 */
#include "integrations/gmail_connection.h"

#include "appstate/app_state.h"
#include "integrations/gmail_api.h"
#include "integrations/google_auth.h"
#include "integrations/keychain.h"

std::shared_ptr<GmailConnection> GmailConnection::create(
    AppState& state, BrowserOpener openBrowser) {
    return std::shared_ptr<GmailConnection>(new GmailConnection(state, std::move(openBrowser)));
}

// An empty opener falls back to GoogleAuth::openInBrowser. Keyring entries missing at construction
// read as empty strings.
GmailConnection::GmailConnection(AppState& state, BrowserOpener openBrowser)
    : m_state(state)
    , m_openBrowser(openBrowser ? std::move(openBrowser) : GoogleAuth::openInBrowser)
    , m_storedClientId(Keychain::get(GmailAPI::clientIdAccount).value_or(QString()))
    , m_storedSecret(Keychain::get(GmailAPI::clientSecretAccount).value_or(QString())) {
}

QCoro::Task<> GmailConnection::signIn(QString clientId, QString secret) {
    // A second call while a sign-in runs returns at once and leaves the current error as it is.
    if (m_busy)
        co_return;
    // Holding a shared pointer keeps this object alive until connectGmail returns, even if every
    // other owner has dropped it.
    const auto self = shared_from_this();
    m_busy = true;
    m_error.reset();
    emit changed();
    m_error = co_await m_state.connectGmail(clientId.trimmed(), secret.trimmed(), m_openBrowser);
    m_busy = false;
    emit changed();
    if (!m_error)
        emit connected();
}
