#pragma once

#include <utility>

#include <gtest/gtest.h>

#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>

#include "integrations/google_auth.h"
#include "support/local_http_server.h"

// Google's consent page, token endpoint and Gmail API standing in on one server on 127.0.0.1,
// with the settings pointing at it while this lives.
class GoogleStandIn {
public:
    using Items = QList<std::pair<QString, QString>>;

    GoogleStandIn();
    ~GoogleStandIn();

    // The consent page sends the browser to its redirect_uri with `answer`, then (unless it is
    // absent) the state it was given.
    void consent(const Items& answer, bool returnState = true);
    // Every grant at the token endpoint gets this reply.
    void tokens(const QByteArray& json, int status = 200);
    // Gmail API replies, by path below "/gmail/v1/users/me/".
    void gmail(const QString& path, const QByteArray& json, int status = 200);

    // Stands in for the system browser: records the URL and follows the consent page's
    // redirect to the sign-in's listener.
    GoogleAuth::BrowserOpener browser();

    // The form fields of the token request at that index.
    Items tokenForm(qsizetype index) const;

    LocalHttpServer server;
    QList<QUrl> opened;

private:
    QNetworkAccessManager m_browser;
};

// A Gmail connection in the keyring (client id, secret, refresh token) against the stand-in,
// on a fake clock. For *_keyring_test.cpp files.
class GmailConnectionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the three values of a connection.
    void connect();
    // Token requests the stand-in has seen.
    qsizetype tokenRequests() const;

    GoogleStandIn google;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
};
