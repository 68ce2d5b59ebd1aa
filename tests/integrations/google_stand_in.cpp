/*
 * Runs one local server as Google's consent page, token endpoint and Gmail API, and points the
 * settings roots at it from construction to destruction. The consent route answers with a 302 to
 * whatever redirect_uri the request carried, so the fake browser from browser() lands on the
 * sign-in's own listener without knowing its port. GmailConnectionTest clears the keyring entries
 * and cached token around each test and drives the clock from its now field.
 */
#include "google_stand_in.h"

#include <QNetworkReply>
#include <QSettings>
#include <QUrlQuery>

#include "integrations/gmail_api.h"
#include "integrations/keychain.h"

namespace {

// Every settings root the constructor aims at the server and the destructor removes.
const QStringList kRootKeys
    = {GoogleAuth::authRootKey, GoogleAuth::tokenRootKey, GmailAPI::apiRootKey};

const QStringList kAccounts = {GmailAPI::clientIdAccount, GmailAPI::clientSecretAccount,
    GmailAPI::refreshAccount, GmailAPI::accountLabelAccount};

} // namespace

GoogleStandIn::GoogleStandIn() {
    for (const auto& key : kRootKeys)
        QSettings().setValue(key, server.url().toString());
}

GoogleStandIn::~GoogleStandIn() {
    for (const auto& key : kRootKeys)
        QSettings().remove(key);
}

void GoogleStandIn::consent(const Items& answer, bool returnState) {
    server.route("GET", QStringLiteral("/o/oauth2/v2/auth"), [=](const auto& request) {
        QUrl target(request.query.queryItemValue(QStringLiteral("redirect_uri")));
        QUrlQuery query;
        for (const auto& [key, value] : answer)
            query.addQueryItem(key, value);
        // With returnState false the redirect carries no state, like a forged one.
        if (returnState)
            query.addQueryItem(
                QStringLiteral("state"), request.query.queryItemValue(QStringLiteral("state")));
        target.setQuery(query);
        LocalHttpServer::Response response{302, {}, {}};
        response.headers.append({"Location", target.toEncoded()});
        return response;
    });
}

void GoogleStandIn::tokens(const QByteArray& json, int status) {
    server.route("POST", QStringLiteral("/token"), {status, json});
}

void GoogleStandIn::gmail(const QString& path, const QByteArray& json, int status) {
    server.route("GET", QStringLiteral("/gmail/v1/users/me/") + path, {status, json});
}

GoogleAuth::BrowserOpener GoogleStandIn::browser() {
    return [this](const QUrl& url) {
        opened.append(url);
        auto* reply = m_browser.get(QNetworkRequest(url));
        // Each reply deletes itself once finished; returning true tells the sign-in that the
        // browser opened.
        QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
        return true;
    };
}

GoogleStandIn::Items GoogleStandIn::tokenForm(qsizetype index) const {
    const auto requests = server.requests(QStringLiteral("/token"));
    // An index past the recorded requests gives an empty list.
    if (index >= requests.size())
        return {};
    return QUrlQuery(QString::fromUtf8(requests[index].body)).queryItems(QUrl::FullyDecoded);
}

void GmailConnectionTest::SetUp() {
    for (const auto& account : kAccounts)
        Keychain::remove(account);
    GmailAPI::forgetToken();
    // The clock reads this fixture's now; TearDown resets it to nullptr so the lambda is never
    // called after the fixture is gone.
    GmailAPI::setClock([this] { return now; });
}

void GmailConnectionTest::TearDown() {
    for (const auto& account : kAccounts)
        Keychain::remove(account);
    GmailAPI::forgetToken();
    GmailAPI::setClock(nullptr);
}

void GmailConnectionTest::connect() {
    // An ASSERT in a void helper only returns from connect; the calling test carries on unless it
    // checks for a fatal failure.
    ASSERT_TRUE(Keychain::set(QStringLiteral("client-1"), GmailAPI::clientIdAccount))
        << "is the keyring running?";
    ASSERT_TRUE(Keychain::set(QStringLiteral("secret-1"), GmailAPI::clientSecretAccount));
    ASSERT_TRUE(Keychain::set(QStringLiteral("refresh-1"), GmailAPI::refreshAccount));
}

qsizetype GmailConnectionTest::tokenRequests() const {
    return google.server.requests(QStringLiteral("/token")).size();
}
