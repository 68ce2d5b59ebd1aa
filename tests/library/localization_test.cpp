/*
 * Checks how the interface picks Polish or English and how L() builds shown text. L() fills "{}"
 * placeholders from arguments and, in English, swaps a Polish key for its English text from
 * EnglishStrings, keeping the key when no entry exists. The counted overload picks one of three
 * Polish forms or an English singular or plural from the count. The last tests cross-check the
 * three tables (EnglishStrings::pairs, EnglishStrings::singulars and PolishPlurals::table) against
 * each other and against kCountedTexts, so a text added to one table but not the others fails
 * here.
 */
#include <gtest/gtest.h>

#include <array>

#include <QRegularExpression>
#include <QSet>

#include "library/english_strings.h"
#include "library/localization.h"
#include "library/polish_plurals.h"
#include "support/interface_language.h"

namespace {

// An explicit "en" or "pl" setting decides regardless of the preferred list. An empty setting or
// "auto" defers to the first preferred language, where "pl" and "pl-PL" both count as Polish and a
// later Polish entry does not. An empty list means English, and an uppercase "PL" setting is not
// taken as Polish.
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
    // The failure message prints the setting and the comma-joined preferred list, so the failing
    // row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(UILang::isPolish(QString::fromUtf8(c.setting), c.preferred), c.polish)
            << c.setting << " " << c.preferred.join(u',').toStdString();
}

// Placeholders are filled in order, one argument each. A missing argument leaves an empty gap, as
// the stray space before the final period shows. An empty argument erases its placeholder, and a
// call with no argument list leaves "{}" untouched. An argument that itself contains "{}" is not
// expanded again, and surplus arguments are dropped.
TEST(Localization, FillsPlaceholdersLeftToRight) {
    // L() reads the language this object sets while it lives. With Polish, the key itself is the
    // text to fill.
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

// In English the key is looked up and the English text is filled instead. "Dziedzicz{}" with an
// empty argument becomes "Inherit", with no trailing gap. A key missing from the table comes back
// unchanged in Polish.
TEST(Localization, EnglishTableAndFallback) {
    const InterfaceLanguage english("en");
    EXPECT_EQ(L(QStringLiteral("Pobrano {} ekranów z {} {}."), {"5", "Makieta", "v2"}),
        QStringLiteral("Fetched 5 screens from Makieta v2."));
    EXPECT_EQ(L(QStringLiteral("Dziedzicz{}"), {""}), QStringLiteral("Inherit"));
    // The key starts with a non-ASCII middle dot, hence fromUtf8 rather than a plain literal.
    EXPECT_EQ(L(QString::fromUtf8(" · zadania: {}"), {"3"}), QString::fromUtf8(" · tasks: 3"));
    EXPECT_EQ(L(QStringLiteral("Klucz, którego nie ma w tabeli")),
        QStringLiteral("Klucz, którego nie ma w tabeli"));
}

// Duplicate keys would make lookup ambiguous, and an empty English text would show nothing.
// Unequal "{}" counts would drop arguments or leave raw placeholders in English.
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

// Every text that counts, with "#" standing for the count: its Polish forms for one, a few and
// many, and its English for one and for any other count.
struct CountedText {
    // The Polish key as passed to L(), with "{}" where the arguments go.
    const char* key;
    // Arguments for L(). Each "#" is replaced by the count before the call, and other arguments
    // pass through untranslated, as "plików" in the screens row stays Polish in English.
    QStringList args;
    const char* polish[3];
    std::array<const char*, 2> english;
};

// Rows whose args have no "#", such as "materiały czekają" and "plików", still take a count and
// choose a form without printing it.
const CountedText kCountedTexts[] = {
    {"{} materiałów", {"#"}, {"# materiał", "# materiały", "# materiałów"},
        {{"# item", "# items"}}},
    {"{} · {} materiałów · usunięto {}", {"Notatka", "#", "13 sty"},
        {"Notatka · # materiał · usunięto 13 sty", "Notatka · # materiały · usunięto 13 sty",
            "Notatka · # materiałów · usunięto 13 sty"},
        {{"Notatka · # item · deleted 13 sty", "Notatka · # items · deleted 13 sty"}}},
    {"Masz {} przeanalizowanych materiałów. Złóż z nich jeden stan tematu: obszary, decyzje, "
     "zobowiązania, koszty i sprzeczności.",
        {"#"},
        {"Masz # przeanalizowany materiał. Złóż z niego jeden stan tematu: obszary, decyzje, "
         "zobowiązania, koszty i sprzeczności.",
            "Masz # przeanalizowane materiały. Złóż z nich jeden stan tematu: obszary, decyzje, "
            "zobowiązania, koszty i sprzeczności.",
            "Masz # przeanalizowanych materiałów. Złóż z nich jeden stan tematu: obszary, "
            "decyzje, zobowiązania, koszty i sprzeczności."},
        {{"You have # analyzed item. Assemble the topic state from it: areas, decisions, "
          "commitments, costs and contradictions.",
            "You have # analyzed items. Assemble one topic state from them: areas, decisions, "
            "commitments, costs and contradictions."}}},
    {"{} nowych materiałów od ostatniej aktualizacji stanu.", {"#"},
        {"# nowy materiał od ostatniej aktualizacji stanu.",
            "# nowe materiały od ostatniej aktualizacji stanu.",
            "# nowych materiałów od ostatniej aktualizacji stanu."},
        {{"# new item since the last state update.", "# new items since the last state update."}}},
    {"materiały czekają", {}, {"materiał czeka", "materiały czekają", "materiałów czeka"},
        {{"item", "items"}}},
    {"Pobrano {} ekranów z {} {}.", {"#", "3", "plików"},
        {"Pobrano # ekran z 3 plików.", "Pobrano # ekrany z 3 plików.",
            "Pobrano # ekranów z 3 plików."},
        {{"Fetched # screen from 3 plików.", "Fetched # screens from 3 plików."}}},
    {"plików", {}, {"pliku", "plików", "plików"}, {{"file", "files"}}},
    {"„{}”: renderuję {} ekranów…", {"Makieta", "#"},
        {"„Makieta”: renderuję # ekran…", "„Makieta”: renderuję # ekrany…",
            "„Makieta”: renderuję # ekranów…"},
        {{"“Makieta”: rendering # screen…", "“Makieta”: rendering # screens…"}}},
    {"{} zmian", {"#"}, {"# zmiana", "# zmiany", "# zmian"}, {{"# change", "# changes"}}},
    {"{} zrzutów", {"#"}, {"# zrzut", "# zrzuty", "# zrzutów"},
        {{"# screenshot", "# screenshots"}}},
    {"{} sekund", {"#"}, {"# sekunda", "# sekundy", "# sekund"}, {{"# second", "# seconds"}}},
    {"Plik ma {} bajtów zamiast {}.", {"#", "1500"},
        {"Plik ma # bajt zamiast 1500.", "Plik ma # bajty zamiast 1500.",
            "Plik ma # bajtów zamiast 1500."},
        {{"The file has # byte instead of 1500.", "The file has # bytes instead of 1500."}}},
    {"Plik jest większy niż oczekiwane {} bajtów.", {"#"},
        {"Plik jest większy niż oczekiwany # bajt.", "Plik jest większy niż oczekiwane # bajty.",
            "Plik jest większy niż oczekiwane # bajtów."},
        {{"The file is larger than the expected # byte.",
            "The file is larger than the expected # bytes."}}},
    {"{} nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa ich "
     "przetwarzanie.",
        {"#"},
        {"# nagranie zostało przerwane, gdy program się zamknął; zapisano je i trwa jego "
         "przetwarzanie.",
            "# nagrania zostały przerwane, gdy program się zamknął; zapisano je i trwa ich "
            "przetwarzanie.",
            "# nagrań zostało przerwanych, gdy program się zamknął; zapisano je i trwa ich "
            "przetwarzanie."},
        {{"# recording was cut off when the app closed; it was saved and is being processed.",
            "# recordings were cut off when the app closed; they were saved and are being "
            "processed."}}},
};

// Polish uses the few form for counts ending in 2 to 4, except 12 to 14, and many otherwise. So 22
// and 104 are few, while 12, 112, 0 and 5 are many. English uses the singular only for 1.
TEST(Localization, EveryCountedTextTakesItsFormInBothLanguages) {
    // The count, its Polish form (one, a few, many) and whether English says one.
    const struct {
        qsizetype count;
        int polishForm;
        bool englishOne;
    } counts[] = {{0, 2, false}, {1, 0, true}, {2, 1, false}, {5, 2, false}, {12, 2, false},
        {22, 1, false}, {112, 2, false}, {104, 1, false}};
    for (const auto& text : kCountedTexts) {
        const auto key = QString::fromUtf8(text.key);
        for (const auto& c : counts) {
            const auto number = QString::number(c.count);
            // For count 5 the args {"Notatka", "#", "13 sty"} become {"Notatka", "5", "13 sty"}.
            QStringList args = text.args;
            args.replaceInStrings(QStringLiteral("#"), number);
            // The expected text comes from the row's form chosen by polishForm, with every "#"
            // replaced by the same number.
            const auto polish = QString::fromUtf8(text.polish[c.polishForm]).replace(u'#', number);
            const auto english
                = QString::fromUtf8(text.english[c.englishOne ? 0 : 1]).replace(u'#', number);
            {
                // The inner block ends this Polish language object before the English one below is
                // made, so only one language object is alive at each call.
                const InterfaceLanguage shown("pl");
                EXPECT_EQ(L(key, c.count, args), polish) << text.key << " " << c.count;
            }
            const InterfaceLanguage shown("en");
            EXPECT_EQ(L(key, c.count, args), english) << text.key << " " << c.count;
        }
    }
}

// Each counted key in PolishPlurals needs a test row in kCountedTexts, an English pair and an
// English singular. Its three forms must keep the key's placeholder count, with a null form
// standing for the key itself.
TEST(Localization, EveryCountedTextHasItsPolishFormsAndEnglishSingular) {
    QSet<QString> tested;
    for (const auto& text : kCountedTexts)
        tested.insert(QString::fromUtf8(text.key));
    QSet<QString> withEnglish;
    for (const auto& pair : EnglishStrings::pairs())
        withEnglish.insert(QString::fromUtf8(pair.polish));
    QSet<QString> withEnglishOne;
    for (const auto& one : EnglishStrings::singulars())
        withEnglishOne.insert(QString::fromUtf8(one.polish));
    QSet<QString> withForms;
    for (const auto& forms : PolishPlurals::table()) {
        const auto key = QString::fromUtf8(forms.key);
        withForms.insert(key);
        EXPECT_TRUE(tested.contains(key)) << "counted text without a test row: " << forms.key;
        // A counted text without English would show Polish in the English interface.
        EXPECT_TRUE(withEnglish.contains(key)) << "counted text without English: " << forms.key;
        EXPECT_TRUE(withEnglishOne.contains(key))
            << "counted text without its English for one: " << forms.key;
        // With forms.few null the key is counted instead, so a missing form can never fail this
        // check.
        for (const auto* form : {forms.one, forms.few, forms.many})
            EXPECT_EQ(QString::fromUtf8(form ? form : forms.key).count(QStringLiteral("{}")),
                key.count(QStringLiteral("{}")))
                << form;
    }
    // A text English counts in the singular counts in Polish too, and stands in the table.
    for (const auto& one : EnglishStrings::singulars()) {
        const auto polish = QString::fromUtf8(one.polish);
        EXPECT_TRUE(withForms.contains(polish)) << "no Polish forms: " << one.polish;
        const InterfaceLanguage english("en");
        // L() returns an unlisted key unchanged in English, so a result equal to the key means the
        // text has no pair in the table.
        EXPECT_NE(L(polish), polish) << "not in the table: " << one.polish;
        EXPECT_EQ(polish.count(QStringLiteral("{}")),
            QString::fromUtf8(one.english).count(QStringLiteral("{}")))
            << one.polish;
    }
}

// Both the Polish and the English side are searched.
TEST(Localization, TableNamesNoMacFacility) {
    // Linux has no Finder, macOS keychain or ⌘/⌃⌥ shortcuts: such texts were reworded.
    const QRegularExpression macOnly(QStringLiteral("Finder|macOS|⌘|⌃⌥|\\bMac(a|u|iem|em)?\\b"));
    for (const auto& pair : EnglishStrings::pairs()) {
        EXPECT_FALSE(macOnly.match(QString::fromUtf8(pair.polish)).hasMatch()) << pair.polish;
        EXPECT_FALSE(macOnly.match(QString::fromUtf8(pair.english)).hasMatch()) << pair.english;
    }
}

} // namespace
