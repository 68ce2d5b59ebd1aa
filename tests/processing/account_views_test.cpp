/*
 * Checks the sign-in screen and the account tab under the Polish interface. LoginView is driven
 * through its three states, and each state's button, spinner, cancel button and error row are
 * checked. AccountSettings is checked through its static text helpers and then through its switch
 * between signed in and signed out. Each visual state is grabbed into a Snapshot sheet saved under
 * a name. Clicks are sent through QTest and reach the callbacks given at construction, which count
 * them in local ints.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "look/ghost_button.h"
#include "look/hover_button.h"
#include "look/spinner.h"
#include "processing/views/account_settings.h"
#include "processing/views/login_view.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

class AccountViews : public ::testing::Test {
protected:
    // Applies the snapshot theme before each test, so sizes and grabs are all taken under it.
    void SetUp() override { Snapshot::useTheme(); }
};

TEST_F(AccountViews, SignInScreenFollowsTheAccountState) {
    const InterfaceLanguage polish("pl");
    int signIns = 0;
    int cancels = 0;
    // The view starts from an empty state and gets two callbacks, sign-in first and cancel second;
    // the click checks at the end count them.
    LoginView view({}, {[&] { ++signIns; }, [&] { ++cancels; }});
    view.resize(720, 520);
    view.show();
    // The column stays 460 wide inside the 720-wide window, and the sign-in button is 32 narrower
    // on each side: 460 - 64 = 396.
    EXPECT_EQ(view.column()->width(), 460);
    EXPECT_EQ(view.signInButton()->width(), 460 - 2 * 32);
    // The button keeps its size-hint height rather than stretching to fill the column.
    EXPECT_EQ(view.signInButton()->height(), view.signInButton()->sizeHint().height());

    // The first State field marks a running sign-in and the second holds optional error text; the
    // spinner and the cancel button are expected together, only while signing in.
    const struct {
        const char* name;
        LoginView::State state;
        bool buttonEnabled;
        bool spinner;
        const char* error; // null: no error row
    } cases[] = {
        {"signed out", {false, std::nullopt}, true, false, nullptr},
        {"signing in", {true, std::nullopt}, false, true, nullptr},
        {"failed", {false, QStringLiteral("Logowanie nie powiodło się (<b>x</b>).")}, true, false,
            "Logowanie nie powiodło się (<b>x</b>)."},
    };
    Snapshot::Sheet sheet;
    for (const auto& c : cases) {
        // One view is reused, so each case also proves that widgets from the previous state get
        // hidden again.
        view.setState(c.state);
        EXPECT_EQ(view.signInButton()->isEnabled(), c.buttonEnabled) << c.name;
        EXPECT_EQ(view.spinner()->isVisible(), c.spinner) << c.name;
        EXPECT_EQ(view.cancelButton()->isVisible(), c.spinner) << c.name;
        EXPECT_EQ(view.errorLabel()->isVisible(), c.error != nullptr) << c.name;
        if (c.error) {
            EXPECT_EQ(view.errorLabel()->text(), QString::fromUtf8(c.error));
            // The error carries "<b>" markup that must show verbatim; plain text format keeps it
            // from rendering bold.
            EXPECT_EQ(view.errorLabel()->textFormat(), Qt::PlainText);
        }
        sheet.add(c.name, Snapshot::grab(&view));
    }
    sheet.save("login_view");

    // Back to the signing-in state, so that a click on the disabled button can be shown to do
    // nothing.
    view.setState({true, std::nullopt});
    QTest::mouseClick(view.signInButton(), Qt::LeftButton); // nothing while a sign-in runs
    EXPECT_EQ(signIns, 0);
    QTest::mouseClick(view.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancels, 1);
    // Once signed out again, a single click reaches the sign-in callback exactly once.
    view.setState({false, std::nullopt});
    QTest::mouseClick(view.signInButton(), Qt::LeftButton);
    EXPECT_EQ(signIns, 1);
}

// Builds an Account::User whose first field is always 7; only email, name and plan vary between
// cases.
Account::User user(std::optional<QString> email, std::optional<QString> name, QString plan) {
    return {7, std::move(email), std::move(name), std::move(plan)};
}

TEST_F(AccountViews, AccountTabRows) {
    const InterfaceLanguage polish("pl");
    // signedInAs prefers the email, then the name, then a localized fallback; planText gives "Pro"
    // only for lowercase "pro", so "PRO" and "Pro" both read "Free (beta)".
    const struct {
        Account::User user;
        const char* who;
        const char* plan;
    } cases[] = {
        {user("ala@example.com", "Ala", "pro"), "ala@example.com", "Pro"},
        {user(std::nullopt, "Ala Kot", "free"), "Ala Kot", "Free (beta)"},
        {user(std::nullopt, std::nullopt, "PRO"), "Konto Vessamoor", "Free (beta)"},
        {user(std::nullopt, std::nullopt, "Pro"), "Konto Vessamoor", "Free (beta)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountSettings::signedInAs(c.user), QString::fromUtf8(c.who));
        EXPECT_EQ(AccountSettings::planText(c.user), QString::fromUtf8(c.plan));
    }
    // The fallback account text follows whichever interface language was set most recently.
    const InterfaceLanguage english("en");
    EXPECT_EQ(AccountSettings::signedInAs(user(std::nullopt, std::nullopt, "free")),
        u"Vessamoor account");
}

TEST_F(AccountViews, AccountTabSignedInAndOut) {
    const InterfaceLanguage polish("pl");
    int signOuts = 0;
    // An email containing markup checks that the value label shows it as plain text.
    AccountSettings view(user("<i>ala</i>@example.com", std::nullopt, "pro"), [&] { ++signOuts; });
    // The height comes from the size hint, so the grab has no spare space.
    view.resize(520, view.sizeHint().height());
    view.show();
    Snapshot::Sheet sheet;
    EXPECT_TRUE(view.signedInValue()->isVisible());
    EXPECT_EQ(view.signedInValue()->text(), "<i>ala</i>@example.com");
    EXPECT_EQ(view.signedInValue()->textFormat(), Qt::PlainText);
    EXPECT_EQ(view.planValue()->text(), "Pro");
    EXPECT_FALSE(view.signedOutText()->isVisible());
    sheet.add("signed in", Snapshot::grab(&view));

    // The click only calls the callback; the test then clears the user itself, as the view's owner
    // would.
    QTest::mouseClick(view.signOutButton(), Qt::LeftButton);
    EXPECT_EQ(signOuts, 1);
    // With no user, the value row and the sign-out button hide and the signed-out text shows
    // instead.
    view.setUser(std::nullopt);
    EXPECT_FALSE(view.signedInValue()->isVisible());
    EXPECT_FALSE(view.signOutButton()->isVisible());
    EXPECT_TRUE(view.signedOutText()->isVisible());
    EXPECT_EQ(view.signedOutText()->text(), "Nie zalogowano.");
    sheet.add("signed out", Snapshot::grab(&view));
    sheet.save("account_settings");
}

} // namespace
