#pragma once

#include <functional>

#include <QList>

class Account;
class AppState;
class SettingsPage;

// What the settings tabs are built over.
struct SettingsContext {
    AppState& state;
    Account& account;
};

using SettingsPageFactory = std::function<SettingsPage*(const SettingsContext& context)>;

// The tabs of the settings window, in their order: one entry per tab.
QList<SettingsPageFactory> settingsPages();
