#include <gtest/gtest.h>

#include <QUrlQuery>

#include "library/localization.h"
#include "processing/account.h"
#include "support/browser_stand_in.h"
#include "support/local_http_server.h"

namespace {

// Without a Secret Service the token cannot be kept, and the user must not look signed in.
TEST(AccountWithoutKeyring, FailedTokenStorageIsASignInError) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-bus");
    UILang::setSetting(QStringLiteral("pl"));
    LocalHttpServer server;
    qputenv("VESSAMOOR_API", server.url().toString().toUtf8());
    BrowserStandIn browser;

    Account account;
    account.signIn();
    ASSERT_EQ(browser.opened().size(), 1);
    const auto state = QUrlQuery(browser.opened().first()).queryItemValue(QStringLiteral("state"));
    ASSERT_TRUE(account.handleCallback(
        QUrl(QStringLiteral("vessamoor://auth?state=%1&token=secret").arg(state))));
    EXPECT_FALSE(account.busy());
    EXPECT_FALSE(account.token());
    EXPECT_EQ(account.error(),
        QStringLiteral("Nie udało się zapisać tokenu logowania w pęku kluczy systemu."));
    EXPECT_FALSE(server.waitForRequests(1, 200)) << "no profile request without a token";
    UILang::setSetting(QString());
}

} // namespace
