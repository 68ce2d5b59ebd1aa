/*
 * Lists the settings tabs as factories in tab order: topics, general, connections, phone, account.
 * Each call builds a fresh page, so the window can call them again to rebuild every tab.
 */
#include "app/views/settings_pages.h"

#include "app/views/general_settings.h"
#include "app/views/projects_settings.h"
#include "integrations/views/connections_view.h"
#include "phonelink/views/phone_settings.h"
#include "processing/views/account_settings.h"

QList<SettingsPageFactory> settingsPages() {
    // Only the account page is built over the Account; the rest take the AppState.
    return {
        [](const SettingsContext& context) { return new ProjectsSettings(context.state); },
        [](const SettingsContext& context) { return new GeneralSettings(context.state); },
        [](const SettingsContext& context) { return new ConnectionsView(context.state); },
        [](const SettingsContext& context) { return new PhoneSettings(context.state); },
        [](const SettingsContext& context) { return AccountSettings::over(context.account); },
    };
}
