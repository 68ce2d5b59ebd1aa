#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "shown_question.h"
#include "support/eventually.h"

namespace {

using PhoneClient::Waiting;

class Prompt : public PhoneLibrary {
protected:
    void SetUp() override {
        PhoneLibrary::SetUp();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        new PairingPrompt(*link, &window);
    }

    QWidget window;
};

TEST_F(Prompt, EachPhoneWaitingIsAskedAboutInTurnByNameAndAddress) {
    Waiting first("127.0.0.1", link->port(), {{"type", "pairRequest"}, {"device", "Ala"}});
    ASSERT_EVENTUALLY(shownQuestion(window), 5000);
    Waiting second("127.0.0.2", link->port(), {{"type", "pairRequest"}, {"device", "Ola"}});
    ASSERT_EVENTUALLY(link->openConnections() == 2, 5000);
    auto* question = shownQuestion(window);
    EXPECT_EQ(question->questionLabel()->text(), "Połączyć „Ala (127.0.0.1)” z Vessamoor?");

    ASSERT_TRUE(becomesAnswerable(*question));
    question->allowButton()->click();
    ASSERT_EVENTUALLY(first.answered(), 5000);
    EXPECT_EQ(first.reply().value("ok"), true);
    // The next one opens at once, and holds "Zezwól" back from its own start: a second click
    // meant for the first lets no one in.
    auto* next = shownQuestion(window);
    ASSERT_TRUE(next);
    EXPECT_NE(next, question);
    EXPECT_FALSE(next->allowButton()->isEnabled());
    next->allowButton()->click();
    EXPECT_EQ(next->questionLabel()->text(), "Połączyć „Ola (127.0.0.2)” z Vessamoor?");
    next->refuseButton()->click();
    ASSERT_EVENTUALLY(second.answered(), 5000);
    EXPECT_EQ(second.reply().value("ok"), false);
    EXPECT_EVENTUALLY(!shownQuestion(window), 5000);
}

// Sends a key press and its release, as the keyboard does, to the widget that has the keyboard.
// The keyboard's clock moves on between them, as it does for a person's fingers.
void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}, bool autoRepeat = false) {
    static quint64 time = 1000;
    auto* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    QKeyEvent down(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
    QKeyEvent up(QEvent::KeyRelease, key, modifiers, QString(), autoRepeat);
    down.setTimestamp(time += 100);
    up.setTimestamp(time += 100);
    QApplication::sendEvent(target, &down);
    QApplication::sendEvent(target, &up);
}

// A key held down repeats as a release and a press at the same moment, which the toolkit does
// not always mark as repeated.
void repeat(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    auto* target = QApplication::focusWidget();
    ASSERT_TRUE(target);
    for (const quint64 time : {50'000, 50'040}) {
        QKeyEvent up(QEvent::KeyRelease, key, modifiers);
        QKeyEvent down(QEvent::KeyPress, key, modifiers);
        up.setTimestamp(time);
        down.setTimestamp(time);
        QApplication::sendEvent(target, &up);
        QApplication::sendEvent(target, &down);
    }
}

TEST_F(Prompt, NoButtonIsTheDefaultAndZezwolWaitsUntilTheQuestionHasBeenShown) {
    Waiting phone("127.0.0.1", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(shownQuestion(window), 5000);
    auto* question = shownQuestion(window);
    auto* allow = question->allowButton();
    auto* refuse = question->refuseButton();
    EXPECT_FALSE(allow->isEnabled());
    allow->click();
    for (auto* button : {allow, refuse}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(allow->text(), "&Zezwól");
    EXPECT_LT(allow->x(), refuse->x()) << "listed first";
    ASSERT_TRUE(becomesAnswerable(*question));
    settleEvents();
    EXPECT_FALSE(phone.answered());

    // Hidden and shown again (minimised, say), it is held back anew.
    question->hide();
    EXPECT_FALSE(allow->isEnabled());
    question->show();
    EXPECT_FALSE(allow->isEnabled());
    ASSERT_EVENTUALLY(allow->isEnabled(), 20000);
    allow->click();
    ASSERT_EVENTUALLY(phone.answered(), 5000);
    EXPECT_EQ(phone.reply().value("ok"), true);

    // A phone that goes away takes its question with it.
    Waiting leaving("127.0.0.2", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(shownQuestion(window), 5000);
    leaving.socket->abort();
    EXPECT_EVENTUALLY(!shownQuestion(window), 5000);
}

// Keys typed for another program reach the question once it has the keyboard: Return, Enter,
// Space (also on a focused button), letters and keys held down from before answer nothing.
// Escape pressed anew refuses; Alt with the underlined letter, pressed anew, allows.
TEST_F(Prompt, OnlyEscapeAndAltZPressedAnewAnswerTheQuestion) {
    struct Stray {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = {};
        bool autoRepeat = false;
        bool onAllow = false; // with "Zezwól" focused by Tab
    };
    const Stray strays[] = {
        {"Return", Qt::Key_Return},
        {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"Space", Qt::Key_Space},
        {"Return on Zezwól", Qt::Key_Return, {}, false, true},
        {"Enter on Zezwól", Qt::Key_Enter, Qt::KeypadModifier, false, true},
        {"Space on Zezwól", Qt::Key_Space, {}, false, true},
        {"z", Qt::Key_Z},
        {"Z", Qt::Key_Z, Qt::ShiftModifier},
        {"Alt+Z held down from before", Qt::Key_Z, Qt::AltModifier, true},
        {"Escape held down from before", Qt::Key_Escape, {}, true},
    };
    Waiting phone("127.0.0.1", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(shownQuestion(window), 5000);
    auto* question = shownQuestion(window);
    ASSERT_TRUE(becomesAnswerable(*question));
    for (const auto& stray : strays) {
        SCOPED_TRACE(stray.name);
        (stray.onAllow ? question->allowButton() : question->refuseButton())->setFocus();
        press(stray.key, stray.modifiers, stray.autoRepeat);
        settleEvents();
        EXPECT_FALSE(phone.answered());
        EXPECT_EQ(shownQuestion(window), question);
    }
    for (const auto key : {Qt::Key_Z, Qt::Key_Escape}) {
        repeat(key, key == Qt::Key_Z ? Qt::AltModifier : Qt::NoModifier);
        settleEvents();
        EXPECT_FALSE(phone.answered()) << "held down, unmarked";
    }
    press(Qt::Key_Escape);
    ASSERT_EVENTUALLY(phone.answered(), 5000);
    EXPECT_EQ(phone.reply().value("ok"), false);

    Waiting another("127.0.0.2", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(shownQuestion(window), 5000);
    ASSERT_TRUE(becomesAnswerable(*shownQuestion(window)));
    press(Qt::Key_Z, Qt::AltModifier);
    ASSERT_EVENTUALLY(another.answered(), 5000);
    EXPECT_EQ(another.reply().value("ok"), true);
    EXPECT_EQ(another.reply().value("code"), kCode);
}

} // namespace
