#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>

#include "library/english_strings.h"
#include "library/localization.h"
#include "library/polish_plurals.h"
#include "support/interface_language.h"

namespace {

TEST(UILang, SettingWinsElseFirstPreferredLanguage) {
    const struct {
        const char* setting;
        QStringList preferred;
        bool polish;
    } cases[] = {
        {"en", {"pl-PL"}, false},
        {"pl", {"de-DE"}, true},
        {"", {"pl-PL", "en-US"}, true},
        {"", {"pl"}, true},
        {"", {"de-DE", "pl-PL"}, false},
        {"", {}, false},
        {"PL", {"en-US"}, false},
        {"auto", {"pl-PL"}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UILang::isPolish(QString::fromUtf8(c.setting), c.preferred), c.polish)
            << c.setting << " " << c.preferred.join(u',').toStdString();
}

TEST(Localization, FillsPlaceholdersLeftToRight) {
    const InterfaceLanguage polish("pl");
    const auto key = QStringLiteral("Pobrano {} ekranów z {} {}.");
    EXPECT_EQ(L(key, {"5", "Makieta", "v2"}), QStringLiteral("Pobrano 5 ekranów z Makieta v2."));
    EXPECT_EQ(L(key, {"5", "Makieta"}), QStringLiteral("Pobrano 5 ekranów z Makieta ."));
    EXPECT_EQ(L(QStringLiteral("Dziedzicz{}"), {""}), QStringLiteral("Dziedzicz"));
    EXPECT_EQ(L(QStringLiteral("Dziedzicz{}")), QStringLiteral("Dziedzicz{}"));
    EXPECT_EQ(L(QStringLiteral("Błąd: {}"), {"{}{}", "ignored"}), QStringLiteral("Błąd: {}{}"));
    EXPECT_EQ(L(QStringLiteral("Nie ma takiego klucza {}"), {"x"}),
        QStringLiteral("Nie ma takiego klucza x"));
}

TEST(Localization, EnglishTableAndFallback) {
    const InterfaceLanguage english("en");
    EXPECT_EQ(L(QStringLiteral("Pobrano {} ekranów z {} {}."), {"5", "Makieta", "v2"}),
        QStringLiteral("Fetched 5 screens from Makieta v2."));
    EXPECT_EQ(L(QStringLiteral("Dziedzicz{}"), {""}), QStringLiteral("Inherit"));
    EXPECT_EQ(L(QString::fromUtf8(" · zadania: {}"), {"3"}), QString::fromUtf8(" · tasks: 3"));
    EXPECT_EQ(L(QStringLiteral("Klucz, którego nie ma w tabeli")),
        QStringLiteral("Klucz, którego nie ma w tabeli"));
}

TEST(Localization, TableKeysUniqueAndPlaceholdersMatch) {
    QSet<QString> keys;
    for (const auto& pair : EnglishStrings::pairs()) {
        const auto polish = QString::fromUtf8(pair.polish);
        const auto english = QString::fromUtf8(pair.english);
        EXPECT_FALSE(keys.contains(polish)) << "duplicate key: " << pair.polish;
        keys.insert(polish);
        EXPECT_FALSE(english.isEmpty()) << pair.polish;
        EXPECT_EQ(polish.count(QStringLiteral("{}")), english.count(QStringLiteral("{}")))
            << pair.polish;
    }
}

TEST(Localization, EnglishSaysOneThingInTheSingular) {
    const auto count = QStringLiteral("{} materiałów");
    const auto trashRow = QStringLiteral("{} · {} materiałów · usunięto {}");
    const struct {
        const char* language;
        qsizetype count;
        QString text;
    } cases[] = {
        {"en", 1, QStringLiteral("1 item")},
        {"en", 0, QStringLiteral("0 items")},
        {"en", 2, QStringLiteral("2 items")},
        {"pl", 1, QStringLiteral("1 materiałów")},
    };
    for (const auto& c : cases) {
        const InterfaceLanguage language(c.language);
        EXPECT_EQ(L(count, c.count, {QString::number(c.count)}), c.text) << c.language << c.count;
    }
    const InterfaceLanguage english("en");
    EXPECT_EQ(
        L(trashRow, 1, {"Grupa", "1", "today"}), QStringLiteral("Grupa · 1 item · deleted today"));

    // Every singular stands for a text of the table, with the same placeholders.
    for (const auto& one : EnglishStrings::singulars()) {
        const auto polish = QString::fromUtf8(one.polish);
        EXPECT_NE(L(polish), polish) << "not in the table: " << one.polish;
        EXPECT_EQ(polish.count(QStringLiteral("{}")),
            QString::fromUtf8(one.english).count(QStringLiteral("{}")))
            << one.polish;
    }
}

TEST(Localization, CountedTextsTakeTheirFormInBothLanguages) {
    const auto key = QStringLiteral("{} nagrań zostało przerwanych, gdy program się zamknął; "
                                    "zapisano je i trwa ich przetwarzanie.");
    const struct {
        const char* language;
        qsizetype count;
        const char* text;
    } cases[] = {
        {"pl", 1,
            "1 nagranie zostało przerwane, gdy program się zamknął; zapisano je i trwa jego "
            "przetwarzanie."},
        {"pl", 2,
            "2 nagrania zostały przerwane, gdy program się zamknął; zapisano je i trwa ich "
            "przetwarzanie."},
        {"pl", 5,
            "5 nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa ich "
            "przetwarzanie."},
        {"pl", 12,
            "12 nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa "
            "ich przetwarzanie."},
        {"pl", 22,
            "22 nagrania zostały przerwane, gdy program się zamknął; zapisano je i trwa "
            "ich przetwarzanie."},
        {"en", 1,
            "1 recording was cut off when the app closed; it was saved and is being "
            "processed."},
        {"en", 2,
            "2 recordings were cut off when the app closed; they were saved and are being "
            "processed."},
        {"en", 5,
            "5 recordings were cut off when the app closed; they were saved and are being "
            "processed."},
    };
    for (const auto& c : cases) {
        const InterfaceLanguage language(c.language);
        EXPECT_EQ(L(key, c.count, {QString::number(c.count)}), QString::fromUtf8(c.text))
            << c.language << c.count;
    }

    // Every row's forms keep the key's placeholders, and the key is in the English table.
    for (const auto& forms : PolishPlurals::table()) {
        const auto many = QString::fromUtf8(forms.many);
        const InterfaceLanguage english("en");
        EXPECT_NE(L(many), many) << "not in the table: " << forms.many;
        for (const auto* form : {forms.one, forms.few})
            EXPECT_EQ(QString::fromUtf8(form).count(QStringLiteral("{}")),
                many.count(QStringLiteral("{}")))
                << form;
    }
}

TEST(Localization, TableNamesNoMacFacility) {
    // Linux has no Finder, macOS keychain or ⌘/⌃⌥ shortcuts: such texts were reworded.
    const QRegularExpression macOnly(QStringLiteral("Finder|macOS|⌘|⌃⌥|\\bMac(a|u|iem|em)?\\b"));
    // The companion phone app's button is quoted as that app shows it.
    const auto outsideThePhoneButton = [](const char* text) {
        return QString::fromUtf8(text)
            .remove(QStringLiteral("„Połącz z Makiem”"))
            .remove(QStringLiteral("“Connect to Mac”"));
    };
    for (const auto& pair : EnglishStrings::pairs()) {
        EXPECT_FALSE(macOnly.match(outsideThePhoneButton(pair.polish)).hasMatch()) << pair.polish;
        EXPECT_FALSE(macOnly.match(outsideThePhoneButton(pair.english)).hasMatch()) << pair.english;
    }
}

} // namespace
