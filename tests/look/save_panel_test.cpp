#include <gtest/gtest.h>

#include <QFileInfo>

#include "look/save_panel.h"
#include "support/interface_language.h"
#include "support/modal_answers.h"
#include "support/test_home.h"

namespace {

TEST(SavePanel, ANameWithoutAnExtensionGetsTheKindsOwn) {
    const struct {
        const char* typed;
        const char* extension;
        const char* written;
    } cases[] = {
        {"/h/Fa", "md", "/h/Fa.md"},
        {"/h/Fa.md", "md", "/h/Fa.md"},
        {"/h/Fa.MD", "md", "/h/Fa.MD"},
        {"/h/notatka.txt", "md", "/h/notatka.txt"},
        {"/h/nagranie.mp3", "m4a", "/h/nagranie.mp3"},
        {"/h/plan.tar.gz", "pdf", "/h/plan.tar.gz"},
        // A suffix no file type has, digits, or a space belong to the name.
        {"/h/raport.v2", "md", "/h/raport.v2.md"},
        {"/h/Spotkanie 12.03.2025", "pdf", "/h/Spotkanie 12.03.2025.pdf"},
        {"/h/Wersja 1.2", "md", "/h/Wersja 1.2.md"},
        {"/h/Rozmowa z dr. Nowak", "m4a", "/h/Rozmowa z dr. Nowak.m4a"},
        // A name ending in a dot gets the extension after it.
        {"/h/Fa.", "md", "/h/Fa.md"},
        // A leading dot begins a hidden file's name.
        {"/h/.md", "md", "/h/.md.md"},
        {"/h/.notatki", "md", "/h/.notatki.md"},
        {"/h/.notatki.md", "md", "/h/.notatki.md"},
        // Only the file's own name counts.
        {"/h/wersja.v1/Fa", "md", "/h/wersja.v1/Fa.md"},
        // A recording without an extension gives none.
        {"/h/Fa", "", "/h/Fa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            SavePanel::withExtension(QString::fromUtf8(c.typed), QString::fromUtf8(c.extension)),
            QString::fromUtf8(c.written))
            << c.typed;
}

// The question before a file is replaced is about the file that will be written: a name typed
// without its extension that names an existing file only with it.
TEST(SavePanel, AsksBeforeReplacingTheFileWithTheExtension) {
    const InterfaceLanguage polish("pl");
    const auto home = TestHome::path();
    TestHome::writeFile(QStringLiteral("Fa.md"), "stare");
    TestHome::writeFile(QStringLiteral("Fb"), "bez rozszerzenia");
    const auto ask = [&] {
        return SavePanel::ask(nullptr, QStringLiteral("Zapisz jako Markdown…"),
            home + QStringLiteral("/Notatka.md"), QStringLiteral("md"),
            QStringLiteral("Markdown (*.md)"));
    };

    QString asked;
    {
        // Cancelled: the panel stays open for another name.
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fa")),
            ModalAnswers::press(QStringLiteral("Anuluj"), &asked),
            ModalAnswers::typeName(QStringLiteral("Fc"))});
        EXPECT_EQ(ask(), home + QStringLiteral("/Fc.md"));
        EXPECT_EQ(answers.taken(), 3);
    }
    EXPECT_EQ(asked, QStringLiteral("Plik „Fa.md” już istnieje. Czy chcesz go zastąpić?"));
    {
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fa")),
            ModalAnswers::press(QStringLiteral("Zastąp"))});
        EXPECT_EQ(ask(), home + QStringLiteral("/Fa.md"));
        EXPECT_EQ(answers.taken(), 2);
    }
    {
        // "Fb" is there, "Fb.md" is not: nothing to ask.
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fb"))});
        EXPECT_EQ(ask(), home + QStringLiteral("/Fb.md"));
        EXPECT_EQ(answers.taken(), 1);
    }
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Fa.md")), "stare") << "the panel writes nothing";
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Fc.md")));
}

} // namespace
