/*
 * Drives LoginView and AccountSettings over a real Account, with a local product server and
 * BrowserStandIn. Clicks reach the account's sign-in, cancel and sign-out, and the views follow
 * the account's busy state, error, address to open and user. Texts are in Polish, and one snapshot
 * of the login view is saved.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QTest>
#include <QUrlQuery>

#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/hover_button.h"
#include "look/spinner.h"
#include "processing/account.h"
#include "processing/views/account_settings.h"
#include "processing/views/login_view.h"
#include "support/browser_stand_in.h"
#include "support/product_server.h"
#include "support/snapshot.h"

namespace {

// The two views over a real account: they follow its changes and call its operations.
class AccountViewsOverAccount : public ProductServerTest {
protected:
    void SetUp() override {
        ProductServerTest::SetUp();
        Snapshot::useTheme();
        UILang::setSetting(QStringLiteral("pl"));
    }
    void TearDown() override {
        UILang::setSetting(QString());
        ProductServerTest::TearDown();
    }

    BrowserStandIn browser;
};

TEST_F(AccountViewsOverAccount, SignInScreenStartsCancelsAndShowsFailures) {
    Account account;
    // LoginView::over builds the view for this account; the unique_ptr destroys it before the
    // account.
    std::unique_ptr<LoginView> view(LoginView::over(account));
    view->show();
    EXPECT_TRUE(view->signInButton()->isEnabled());

    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForOpened(1));
    // While the sign-in waits, the button is disabled and the spinner shows, so a second click
    // opens no page.
    EXPECT_FALSE(view->signInButton()->isEnabled());
    EXPECT_TRUE(view->spinner()->isVisible());
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    EXPECT_FALSE(browser.waitForOpened(2, 300)); // nothing while a sign-in runs

    // Cancel re-enables the button and shows no error row.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(view->signInButton()->isEnabled());
    EXPECT_FALSE(view->errorLabel()->isVisible()); // a cancel leaves no error

    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    ASSERT_TRUE(browser.waitForOpened(2));
    const auto state = QUrlQuery(browser.opened().last()).queryItemValue(QStringLiteral("state"));
    // The error comes before the state in this query, so the order of query items does not matter.
    ASSERT_TRUE(account.handleCallback(
        QUrl(QStringLiteral("vessamoor://auth?error=disabled&state=") + state)));
    EXPECT_TRUE(view->signInButton()->isEnabled());
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("To konto jest zablokowane."));

    // A new sign-in removes the error row at once.
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    EXPECT_FALSE(view->errorLabel()->isVisible());
}

TEST_F(AccountViewsOverAccount, SignInScreenWithoutABrowserShowsTheAddressToCopy) {
    BrowserStandIn failing(BrowserStandIn::Behaviour::fails);
    Account account;
    std::unique_ptr<LoginView> view(LoginView::over(account));
    view->show();
    EXPECT_FALSE(view->addressRow()->isVisible());
    QTest::mouseClick(view->signInButton(), Qt::LeftButton);
    // The failed open is reported asynchronously, so the test polls until the address row appears.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->addressRow()->isVisible(); }, 5000));
    EXPECT_TRUE(view->errorLabel()->isVisible());
    EXPECT_EQ(view->errorLabel()->text(),
        QStringLiteral("Nie udało się otworzyć przeglądarki: w systemie nie ustawiono "
                       "przeglądarki internetowej."));
    // The field holds the fully encoded address as the account gives it.
    const auto address = account.addressToOpen()->toString(QUrl::FullyEncoded);
    EXPECT_EQ(view->addressField()->text(), address);
    // The field shows the address from its start, where the page's host is.
    EXPECT_EQ(view->addressField()->cursorPosition(), 0);
    // The cursor rectangle lies in the left half, which confirms that the field is scrolled to its
    // start.
    EXPECT_LT(view->addressField()->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(),
        view->addressField()->width() / 2);
    EXPECT_TRUE(view->cancelButton()->isVisible()) << "the sign-in waits for the page's answer";
    Snapshot::save(Snapshot::grab(view.get()), QStringLiteral("login_no_browser"));

    // The copy button's title changes from Kopiuj to Skopiowano ✓ once the address is on the
    // clipboard.
    EXPECT_EQ(view->copyButton()->title(), u"Kopiuj");
    QTest::mouseClick(view->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_EQ(view->copyButton()->title(), u"Skopiowano ✓");

    // Cancel hides both the address and error rows and re-enables sign-in.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(view->addressRow()->isVisible());
    EXPECT_FALSE(view->errorLabel()->isVisible());
    EXPECT_TRUE(view->signInButton()->isEnabled());
}

TEST_F(AccountViewsOverAccount, AccountTabLosesItsRowsOnSignOut) {
    // A user cached in the settings lets the tab show the name at once; the plan free is shown as
    // Free (beta).
    QSettings().setValue("accountUser", QByteArray(R"({"id": 3, "name": "Ola", "plan": "free"})"));
    Account account;
    std::unique_ptr<AccountSettings> view(AccountSettings::over(account));
    view->show();
    EXPECT_EQ(view->signedInValue()->text(), QStringLiteral("Ola"));
    EXPECT_EQ(view->planValue()->text(), QStringLiteral("Free (beta)"));

    // Sign-out clears the account's user, and the tab swaps its signed-in rows for the signed-out
    // text.
    QTest::mouseClick(view->signOutButton(), Qt::LeftButton);
    EXPECT_FALSE(account.user());
    EXPECT_FALSE(view->signedInValue()->isVisible());
    EXPECT_TRUE(view->signedOutText()->isVisible());
}

} // namespace
