/*
 * Builds every page that settingsPages() lists on one AppState and Account, with the interface
 * switched to Polish, and checks each tab's title and symbol in order and that each symbol has an
 * icon resource.
 */
#include <gtest/gtest.h>

#include "app/views/settings_pages.h"
#include "appstate/app_state.h"
#include "look/icons.h"
#include "look/settings_page.h"
#include "processing/account.h"
#include "support/interface_language.h"

namespace {

TEST(SettingsPages, TabsInTheirOrderWithTextAndSymbol) {
    AppState state;
    Account account;
    const InterfaceLanguage polish("pl"); // after AppState, which applies the configured one
    QStringList tabs;
    for (const auto& page : settingsPages()) {
        const std::unique_ptr<SettingsPage> built(page({state, account}));
        // Title and symbol are joined with '|', so one list comparison checks both and their
        // order.
        tabs.append(built->title() + u'|' + built->symbol());
        EXPECT_FALSE(Icons::resourcePath(built->symbol()).isEmpty())
            << built->symbol().toStdString();
    }
    EXPECT_EQ(tabs,
        (QStringList{"Tematy|folder", "Przetwarzanie|gearshape", "Połączenia|square.grid.2x2",
            "Telefon|iphone", "Konto|person.crop.circle"}));
}

} // namespace
