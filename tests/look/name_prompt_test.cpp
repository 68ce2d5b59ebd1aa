/*
 * Checks NamePrompt, a dialog with a text field, a confirm button and a cancel button. It is made
 * from four texts, an optional width, the initial text and confirm and cancel callbacks. Return,
 * Escape, the buttons and closing the window each answer once, through one callback. Later accept
 * or reject calls add nothing. Snapshots record two forms in Polish.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "look/name_prompt.h"
#include "support/interface_language.h"
#include "support/snapshot.h"

namespace {

// What the prompt answered, in order: "confirm:<text>" or "cancel".
struct Answers {
    // Answers from every prompt made by this object, in the order they came.
    QStringList log;

    // The callbacks capture this, so the Answers must outlive every prompt it makes.
    std::unique_ptr<NamePrompt> prompt(const QString& initial = QStringLiteral("Alfa")) {
        auto made = std::make_unique<NamePrompt>(
            NamePrompt::Options{QStringLiteral("Nazwa tematu"), {}, QStringLiteral("Nazwa"),
                QStringLiteral("Zapisz")},
            initial, [this](const QString& text) { log << QStringLiteral("confirm:") + text; },
            [this] { log << QStringLiteral("cancel"); });
        made->show();
        return made;
    }
};

TEST(NamePrompt, AnswersOnceWithTheTextAsTyped) {
    const InterfaceLanguage polish("pl");
    Answers answers;
    auto prompt = answers.prompt();
    EXPECT_EQ(prompt->field()->text(), QStringLiteral("Alfa"));
    // The initial text starts selected, so the first key typed replaces it.
    EXPECT_EQ(prompt->field()->selectedText(), QStringLiteral("Alfa")) << "typing replaces it";
    // Two spaces are confirmed as typed, neither trimmed nor refused.
    prompt->field()->setText(QStringLiteral("  "));
    QTest::keyClick(prompt->field(), Qt::Key_Return);
    EXPECT_FALSE(prompt->isVisible());
    // After the prompt has answered, reject and accept call nothing, so the log still holds one
    // entry.
    prompt->reject();
    prompt->accept();
    EXPECT_EQ(answers.log, QStringList{QStringLiteral("confirm:  ")});

    // Reassigning destroys the previous prompt. Escape cancels, and the later accept adds nothing,
    // keeping the log at two entries.
    prompt = answers.prompt();
    QTest::keyClick(prompt->field(), Qt::Key_Escape);
    prompt->accept();
    EXPECT_EQ(answers.log.last(), QStringLiteral("cancel"));
    EXPECT_EQ(answers.log.size(), 2);

    // The buttons, and closing the window, answer as the keys do.
    const auto button = [](NamePrompt& shown, const QString& text) {
        // Finds a button by its shown text, or returns nullptr when none matches.
        for (auto* found : shown.findChildren<QPushButton*>())
            if (found->text() == text)
                return found;
        return static_cast<QPushButton*>(nullptr);
    };
    // "Anuluj" cancels, "Zapisz" confirms the unchanged initial "Beta", and closing the window
    // cancels.
    prompt = answers.prompt();
    ASSERT_TRUE(button(*prompt, QStringLiteral("Anuluj")));
    button(*prompt, QStringLiteral("Anuluj"))->click();
    prompt = answers.prompt(QStringLiteral("Beta"));
    button(*prompt, QStringLiteral("Zapisz"))->click();
    prompt = answers.prompt();
    prompt->close();
    // mid(2) skips the two answers checked above.
    EXPECT_EQ(answers.log.mid(2),
        (QStringList{
            QStringLiteral("cancel"), QStringLiteral("confirm:Beta"), QStringLiteral("cancel")}));
}

TEST(NamePrompt, Snapshots) {
    Snapshot::useTheme();
    const InterfaceLanguage polish("pl");
    Snapshot::Sheet sheet;
    NamePrompt plain(
        {QStringLiteral("Nazwa grupy"), {}, QStringLiteral("Nazwa"), QStringLiteral("Zapisz"), 360},
        QStringLiteral("Nowa grupa"), {});
    sheet.add(QStringLiteral("360 wide, no message"), &plain);
    NamePrompt withMessage({QStringLiteral("Nazwa mówcy"),
                               QStringLiteral("Nazwa pojawi się przy wszystkich wypowiedziach tej "
                                              "osoby w tym nagraniu."),
                               QStringLiteral("np. Ksawery"), QStringLiteral("Zapisz")},
        {}, {});
    sheet.add(QStringLiteral("with a message, empty field"), &withMessage);
    // A width given in the options is used as is; without one the dialog comes out 380 wide.
    EXPECT_EQ(plain.width(), 360);
    EXPECT_EQ(withMessage.width(), 380);
    // save returns the path of the written image; loading it must give a real image.
    EXPECT_FALSE(QImage(sheet.save(QStringLiteral("name_prompt"))).isNull());
}

} // namespace
