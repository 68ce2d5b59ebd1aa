/*
 * Covers Account when its surroundings fail: no reachable Secret Service, a browser that keeps
 * xdg-open waiting, and a browser open that fails or cannot find xdg-open on PATH. It also checks
 * the compact stored form of Account::User and its strict integer id.
 */
#include <gtest/gtest.h>

#include <memory>

#include <QTest>
#include <QUrlQuery>

#include "library/localization.h"
#include "processing/account.h"
#include "support/browser_stand_in.h"
#include "support/local_http_server.h"
#include "support/test_home.h"

namespace {

// Without a Secret Service the token cannot be kept, and the user must not look signed in.
TEST(AccountWithoutKeyring, FailedTokenStorageIsASignInError) {
    // The session bus points at a socket that does not exist, so storing the token in the keychain
    // fails.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-bus");
    UILang::setSetting(QStringLiteral("pl"));
    LocalHttpServer server;
    qputenv("VESSAMOOR_API", server.url().toString().toUtf8());
    BrowserStandIn browser;

    Account account;
    account.signIn();
    ASSERT_TRUE(browser.waitForOpened(1));
    // The state is read from the opened page, so the callback below passes the state check and
    // reaches token storage.
    const auto state = QUrlQuery(browser.opened().first()).queryItemValue(QStringLiteral("state"));
    ASSERT_TRUE(account.handleCallback(
        QUrl(QStringLiteral("vessamoor://auth?state=%1&token=secret").arg(state))));
    EXPECT_FALSE(account.busy());
    EXPECT_FALSE(account.token());
    EXPECT_EQ(account.error(),
        QStringLiteral("Nie udało się zapisać tokenu logowania w pęku kluczy systemu."));
    // With storage failed, no profile request arrives within 200 ms.
    EXPECT_FALSE(server.waitForRequests(1, 200)) << "no profile request without a token";
    UILang::setSetting(QString());
}

// An account gone while xdg-open still waits for the browser it started: the browser stays
// open and its end reaches no account.
TEST(AccountSignIn, AnAccountGoneWhileTheBrowserRunsLeavesItOpen) {
    BrowserStandIn browser(BrowserStandIn::Behaviour::waits);
    // The account is held in a unique_ptr so it can be destroyed while xdg-open still waits for
    // the browser.
    auto account = std::make_unique<Account>();
    account->signIn();
    ASSERT_TRUE(browser.waitForOpened(1));
    account.reset();
    browser.release();
    // After release, the browser process must run to its own end.
    EXPECT_TRUE(browser.waitForEnds(1)) << "xdg-open was killed with the account";
}

// No browser: the reason and the page to open by hand; the sign-in waits for that page's answer
// until it is cancelled.
TEST(AccountWithoutBrowser, FailedOpenGivesTheReasonAndThePageToOpenByHand) {
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vessamoor-test-bus");
    UILang::setSetting(QStringLiteral("pl"));
    {
        BrowserStandIn browser(BrowserStandIn::Behaviour::fails);
        Account account;
        account.signIn();
        // The failure arrives asynchronously, so the test polls until there is an address to open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return account.addressToOpen().has_value(); }, 5000));
        // After the failed open the sign-in stays busy, waiting for a callback from the page
        // opened by hand.
        EXPECT_TRUE(account.busy());
        // The reason in the interface's language; xdg-open's English words stay in the log.
        EXPECT_EQ(account.error(),
            QStringLiteral("Nie udało się otworzyć przeglądarki: w systemie nie ustawiono "
                           "przeglądarki internetowej."));
        const auto page = *account.addressToOpen();
        EXPECT_TRUE(page.path().endsWith(u"v1/auth/apple/start")) << page.toString().toStdString();
        const auto state = QUrlQuery(page).queryItemValue(QStringLiteral("state"));
        EXPECT_FALSE(state.isEmpty());
        // A callback with another state is still refused.
        EXPECT_FALSE(account.handleCallback(
            QUrl(QStringLiteral("vessamoor://auth?state=other&error=disabled"))));

        // The page opened by hand answers: the sign-in ends with that answer.
        EXPECT_TRUE(account.handleCallback(
            QUrl(QStringLiteral("vessamoor://auth?state=%1&error=disabled").arg(state))));
        EXPECT_FALSE(account.busy());
        EXPECT_FALSE(account.addressToOpen());
        EXPECT_EQ(account.error(), QStringLiteral("To konto jest zablokowane."));
    }
    {
        const auto path = qgetenv("PATH");
        // With no programs on PATH, xdg-open itself cannot be found. The error naming xdg-utils is
        // checked right after signIn returns.
        qputenv("PATH", (TestHome::path() + QStringLiteral("/no-programs")).toUtf8());
        Account account;
        account.signIn();
        // PATH is restored before the checks, so later code finds its programs.
        qputenv("PATH", path);
        EXPECT_TRUE(account.error().value_or(QString()).contains(u"xdg-utils"));
        EXPECT_TRUE(account.addressToOpen());
        // Cancelling clears the address and the error, and a later callback without a waiting
        // sign-in is refused.
        account.cancelSignIn();
        EXPECT_FALSE(account.busy());
        EXPECT_FALSE(account.addressToOpen());
        EXPECT_FALSE(account.error());
        EXPECT_FALSE(account.handleCallback(QUrl(QStringLiteral("vessamoor://auth?token=t"))));
        EXPECT_FALSE(account.token());
    }
    UILang::setSetting(QString());
}

TEST(AccountUser, StoredFormIsCompactWithAStrictIntegerId) {
    // 9007199254740993 is above 2^53 and cannot be held exactly in a double, so the round trip
    // shows that the id is kept as an integer.
    const Account::User user{
        9007199254740993, QStringLiteral("ola@example.com"), std::nullopt, QStringLiteral("pro")};
    // The stored form has sorted keys and no spaces, and the absent name is left out.
    EXPECT_EQ(user.encode(), R"({"email":"ola@example.com","id":9007199254740993,"plan":"pro"})");
    EXPECT_EQ(Account::User::decode(user.encode()), user);
    // A negative id and a null name decode. A float id, an id of 2^63 (beyond the signed 64-bit
    // range) and a non-string email do not.
    const struct {
        const char* json;
        bool readable;
    } cases[] = {
        {R"({"id":7,"plan":"free"})", true},
        {R"({"id":-7,"plan":"free"})", true},
        {R"({"id":7.0,"plan":"free"})", false},
        {R"({"id":9223372036854775808,"plan":"free"})", false},
        {R"({"id":7,"plan":"free","name":null})", true},
        {R"({"id":7,"plan":"free","email":5})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Account::User::decode(c.json).has_value(), c.readable) << c.json;
}

} // namespace
