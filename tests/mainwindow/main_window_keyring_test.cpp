#include <gtest/gtest.h>

#include "appstate/app_state.h"
#include "mainwindow/main_window.h"
#include "processing/account.h"
#include "support/product_server.h"

namespace {

class MainWindowSignIn : public ProductServerTest { };

TEST_F(MainWindowSignIn, SignInScreenOnlyWithoutTokenAfterOnboarding) {
    AppState state;
    Account account;
    MainWindow window(state, account);
    EXPECT_FALSE(window.showsSignIn()) << "the first-run walk-through comes first";

    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    EXPECT_TRUE(window.showsSignIn());

    storeToken(QStringLiteral("token"));
    Account signedIn;
    MainWindow content(state, signedIn);
    EXPECT_FALSE(content.showsSignIn());

    signedIn.signOut();
    EXPECT_TRUE(content.showsSignIn());
}

} // namespace
