#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

class AppState;

// What the Gmail connect step shows and does: the user's own OAuth client, pre-filled from the
// keyring, and the Google sign-in that connects the account. It is shared with the sign-in it
// starts, so a sign-in that ends after the step closed still connects, and touches no view.
class GmailConnection : public QObject, public std::enable_shared_from_this<GmailConnection> {
    Q_OBJECT
public:
    // Hands the consent page to a browser; false when none took it.
    using BrowserOpener = std::function<bool(const QUrl&)>;

    static std::shared_ptr<GmailConnection> create(AppState& state, BrowserOpener openBrowser = {});

    // The client stored by an earlier connection; empty when none.
    const QString& storedClientId() const { return m_storedClientId; }
    const QString& storedSecret() const { return m_storedSecret; }

    // Signs in with the trimmed client; `connected` follows a success.
    QCoro::Task<> signIn(QString clientId, QString secret);

    bool busy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

signals:
    void changed();
    void connected();

private:
    GmailConnection(AppState& state, BrowserOpener openBrowser);

    AppState& m_state;
    BrowserOpener m_openBrowser;
    QString m_storedClientId;
    QString m_storedSecret;
    bool m_busy = false;
    std::optional<QString> m_error;
};
