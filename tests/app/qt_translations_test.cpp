/*
 * Checks that QtTranslations, following AppState, installs Polish translations of Qt's own texts
 * while the interface is Polish. They are removed on a switch to English, installed again on
 * switching back, and removed when the object is destroyed.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/qt_translations.h"
#include "appstate/app_state.h"
#include "library/localization.h"
#include "support/library_fixture.h"

namespace {

// Texts of Qt's own: the stock file dialog and a network error.
QStringList qtTexts() {
    return {QCoreApplication::translate("QFileDialog", "Look in:"),
        QCoreApplication::translate("QPlatformTheme", "Cancel"),
        QCoreApplication::translate("QAbstractSocket", "Host not found")};
}

TEST(QtTranslations, FollowTheInterfaceLanguage) {
    LibraryFixture::writeConfig(LibraryFixture::configWith({})); // a Polish interface
    AppState state;
    const auto english = qtTexts();
    // Nothing is translated before installing, so any later Polish text comes from these
    // translations.
    ASSERT_EQ(english, (QStringList{"Look in:", "Cancel", "Host not found"}));

    {
        QtTranslations translations;
        translations.follow(state);
        EXPECT_TRUE(translations.installed());
        EXPECT_EQ(qtTexts(), (QStringList{"Szukaj w:", "Anuluj", "Host nie znaleziony"}));

        // Language changes made through updateConfig take effect at once, without another follow()
        // call.
        state.updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
        EXPECT_FALSE(translations.installed());
        EXPECT_EQ(qtTexts(), english);

        state.updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("pl"); });
        EXPECT_EQ(qtTexts().first(), u"Szukaj w:");
    }
    EXPECT_EQ(qtTexts(), english) << "gone with their owner";
    UILang::setSetting(QString());
}

} // namespace
