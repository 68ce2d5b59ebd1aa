#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QUrl>

#include "look/dialog_sheet.h"

class GhostButton;
class GmailConnection;
class LinkButton;
class QLabel;
class QLineEdit;

// Connects a Gmail account with the user's own OAuth client: how to make one in the Google
// Cloud console, its client id and secret (pre-filled from an earlier connection) and the
// sign-in in the browser. It stays on screen after a success; its presenter moves on.
class GmailConnectStep : public DialogSheet {
    Q_OBJECT
public:
    GmailConnectStep(std::shared_ptr<GmailConnection> connection, std::function<void()> cancel,
        QWidget* parent = nullptr);

    // The console pages the two link buttons open.
    static QUrl gmailApiPage();
    static QUrl credentialsPage();

    // For tests.
    GmailConnection& connection() const { return *m_connection; }
    QLineEdit* clientIdField() const { return m_clientId; }
    QLineEdit* secretField() const { return m_secret; }
    QLabel* errorLabel() const { return m_error; }
    LinkButton* cloudButton() const { return m_cloud; }
    GhostButton* cancelButton() const { return m_cancel; }
    GhostButton* signInButton() const { return m_signIn; }

private:
    void refresh();
    void openPage(const QUrl& page);

    std::shared_ptr<GmailConnection> m_connection;
    std::optional<QString> m_browserError;
    QLineEdit* m_clientId;
    QLineEdit* m_secret;
    QLabel* m_error;
    LinkButton* m_cloud;
    GhostButton* m_cancel;
    GhostButton* m_signIn;
};
