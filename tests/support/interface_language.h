#pragma once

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
