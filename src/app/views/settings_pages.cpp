#include "app/views/settings_pages.h"

#include "processing/views/account_settings.h"

QList<SettingsPageFactory> settingsPages() {
    return {
        [](const SettingsContext& context) { return AccountSettings::over(context.account); },
    };
}
