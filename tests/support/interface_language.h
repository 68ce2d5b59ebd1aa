#pragma once

#include "appstate/app_state.h"
#include "library/localization.h"

// Sets the interface language while it lives, then goes back to following the system.
struct InterfaceLanguage {
    explicit InterfaceLanguage(const char* setting) {
        UILang::setSetting(QString::fromLatin1(setting));
    }
    ~InterfaceLanguage() { UILang::setSetting(QString()); }
    InterfaceLanguage(const InterfaceLanguage&) = delete;
    InterfaceLanguage& operator=(const InterfaceLanguage&) = delete;
};

// Chooses the interface language in the configuration, as Settings does: Polish or English.
inline void chooseInterfaceLanguage(AppState& state, bool polish) {
    state.updateConfig([polish](AppConfig& config) {
        config.uiLanguage = polish ? QStringLiteral("pl") : QStringLiteral("en");
    });
}

// The text as the interface says it in that language.
inline QString said(bool polish, const char* pl, const char* en) {
    return QString::fromUtf8(polish ? pl : en);
}
