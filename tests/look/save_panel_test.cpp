/*
 * Checks two things about the save panel: SavePanel::withExtension, which adds the kind's
 * extension to a typed path unless the file's own name already ends in it, and SavePanel::ask,
 * which asks before replacing only the file that would actually be written. The ask test scripts
 * its modal dialogs through ModalAnswers, which feeds typed names and button presses in order. It
 * works in a TestHome folder seeded with TestHome::writeFile. Each block checks taken() against
 * the number of answers it queued, so an extra question or a missing one fails the count.
 */
#include <gtest/gtest.h>

#include <QFileInfo>

#include "look/save_panel.h"
#include "support/interface_language.h"
#include "support/modal_answers.h"
#include "support/save_names.h"
#include "support/test_home.h"

namespace {

TEST(SavePanel, TheFileWrittenEndsInTheKindsExtension) {
    // saveNames supplies typed and expected written names for each extension; each typed name,
    // prefixed with the same folder, must come out as its written partner.
    for (const auto* extension : {"md", "pdf", "m4a"}) {
        for (const auto& name : saveNames(QString::fromLatin1(extension)))
            EXPECT_EQ(SavePanel::withExtension(
                          QStringLiteral("/h/") + name.typed, QString::fromLatin1(extension)),
                QStringLiteral("/h/") + name.written)
                << name.typed.toStdString();
    }
    // A suffix only counts when it is the kind's own extension, so "plan.tar.gz" still gains
    // ".pdf" and "dr. Nowak" gains ".m4a". A leading-dot name gains the extension unless it
    // already ends in it, and an empty extension leaves the path as typed.
    const struct {
        const char* typed;
        const char* extension;
        const char* written;
    } cases[] = {
        {"/h/plan.tar.gz", "pdf", "/h/plan.tar.gz.pdf"},
        {"/h/Rozmowa z dr. Nowak", "m4a", "/h/Rozmowa z dr. Nowak.m4a"},
        {"/h/.notatki", "md", "/h/.notatki.md"},
        {"/h/.notatki.md", "md", "/h/.notatki.md"},
        // Only the file's own name counts.
        {"/h/wersja.md/Fa", "md", "/h/wersja.md/Fa.md"},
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
// without the kind's extension that names an existing file only with it.
TEST(SavePanel, AsksBeforeReplacingTheFileWithTheExtension) {
    const InterfaceLanguage polish("pl");
    // Expected paths are built from home, since names typed into the panel come back resolved
    // inside that folder.
    const auto home = TestHome::path();
    // Fa.md exists, so typing Fa (written as Fa.md) must ask. Fb and notatka.txt exist only
    // without ".md", so typing them must not ask.
    TestHome::writeFile(QStringLiteral("Fa.md"), "stare");
    TestHome::writeFile(QStringLiteral("Fb"), "bez rozszerzenia");
    TestHome::writeFile(QStringLiteral("notatka.txt"), "inny plik");
    const auto ask = [&] {
        return SavePanel::ask(nullptr, QStringLiteral("Zapisz jako Markdown…"),
            QStringLiteral("Notatka.md"), QStringLiteral("md"), QStringLiteral("Markdown (*.md)"));
    };

    // asked receives the text of the question whose button is pressed, so its wording, with the
    // full written name, can be checked after the block ends.
    QString asked;
    {
        // Cancelled: the panel stays open for another name.
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fa")),
            ModalAnswers::press(QStringLiteral("Anuluj"), &asked),
            ModalAnswers::typeName(QStringLiteral("Fc"))});
        // Fa becomes Fa.md, which exists, so the question comes. Anuluj keeps the panel open, and
        // the third answer, Fc, gives Fc.md, which is absent: three answers are taken.
        EXPECT_EQ(ask(), home + QStringLiteral("/Fc.md"));
        EXPECT_EQ(answers.taken(), 3);
    }
    EXPECT_EQ(asked, QStringLiteral("Plik „Fa.md” już istnieje. Czy chcesz go zastąpić?"));
    {
        // Pressing Zastąp accepts the replacement, so ask returns Fa.md after exactly two answers.
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("Fa")),
            ModalAnswers::press(QStringLiteral("Zastąp"))});
        EXPECT_EQ(ask(), home + QStringLiteral("/Fa.md"));
        EXPECT_EQ(answers.taken(), 2);
    }
    // "Fb" and "notatka.txt" are there, "Fb.md" and "notatka.txt.md" are not: nothing to ask.
    for (const auto* typed : {"Fb", "notatka.txt"}) {
        // One queued answer and a count of one show that no question came: ".md" is added to the
        // name as typed, so notatka.txt is written as notatka.txt.md.
        ModalAnswers answers({ModalAnswers::typeName(QString::fromUtf8(typed))});
        EXPECT_EQ(ask(), home + u'/' + QString::fromUtf8(typed) + QStringLiteral(".md"));
        EXPECT_EQ(answers.taken(), 1);
    }
    // Once notatka.txt.md exists, the same typed name must ask, and the question names the written
    // file rather than the typed one.
    TestHome::writeFile(QStringLiteral("notatka.txt.md"), "stara notatka");
    {
        ModalAnswers answers({ModalAnswers::typeName(QStringLiteral("notatka.txt")),
            ModalAnswers::press(QStringLiteral("Anuluj"), &asked),
            ModalAnswers::typeName(QStringLiteral("Fc"))});
        EXPECT_EQ(ask(), home + QStringLiteral("/Fc.md"));
        EXPECT_EQ(answers.taken(), 3);
    }
    EXPECT_EQ(asked, QStringLiteral("Plik „notatka.txt.md” już istnieje. Czy chcesz go zastąpić?"));
    // ask only returns a path: existing files keep their contents and the chosen Fc.md is never
    // created.
    EXPECT_EQ(TestHome::readFile(QStringLiteral("Fa.md")), "stare") << "the panel writes nothing";
    EXPECT_EQ(TestHome::readFile(QStringLiteral("notatka.txt")), "inny plik");
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Fc.md")));
}

} // namespace
