#include <memory>
#include <vector>

#include <QApplication>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "look/keyboard_loan.h"
#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "shown_question.h"
#include "support/eventually.h"
#include "support/interface_language.h"

namespace {

using PhoneClient::Waiting;

class Prompt : public PhoneLibrary {
protected:
    void SetUp() override {
        PhoneLibrary::SetUp();
        // The user has just opened the application.
        KeyboardLoan::shared().userTurnedHere();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        prompt = new PairingPrompt(*link, *state, &window);
    }

    // A device asks from an address of its own; its question once it takes answers, or null.
    PairingQuestion* nextQuestion() {
        asking.push_back(
            std::make_unique<Waiting>(QStringLiteral("127.0.0.%1").arg(asking.size() + 1),
                link->port(), QJsonObject{{"type", "pairRequest"}}));
        if (!QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, 20000))
            return nullptr;
        const QPointer<PairingQuestion> question = shownQuestion();
        return becomesAnswerable(question) ? question.data() : nullptr;
    }

    QWidget window;
    QPointer<PairingPrompt> prompt;
    std::vector<std::unique_ptr<Waiting>> asking;
};

TEST_F(Prompt, EachPhoneWaitingIsAskedAboutInTurnByNameAndAddress) {
    Waiting first("127.0.0.1", link->port(), {{"type", "pairRequest"}, {"device", "Ala"}});
    ASSERT_EVENTUALLY(shownQuestion(), 5000);
    Waiting second("127.0.0.2", link->port(), {{"type", "pairRequest"}, {"device", "Ola"}});
    ASSERT_EVENTUALLY(link->openConnections() == 2, 5000);
    const QPointer<PairingQuestion> question = shownQuestion();
    EXPECT_EQ(question->questionLabel()->text(), "Połączyć „Ala (127.0.0.1)” z Vessamoor?");

    ASSERT_TRUE(becomesAnswerable(question));
    question->allowButton()->click();
    ASSERT_EVENTUALLY(first.answered(), 5000);
    EXPECT_EQ(first.reply().value("ok"), true);
    // The next one opens at once, and holds "Zezwól" back from its own start: a second click
    // meant for the first lets no one in.
    auto* next = shownQuestion();
    ASSERT_TRUE(next);
    EXPECT_NE(next, question);
    EXPECT_FALSE(next->allowButton()->isEnabled());
    next->allowButton()->click();
    EXPECT_EQ(next->questionLabel()->text(), "Połączyć „Ola (127.0.0.2)” z Vessamoor?");
    next->refuseButton()->click();
    ASSERT_EVENTUALLY(second.answered(), 5000);
    EXPECT_EQ(second.reply().value("ok"), false);
    EXPECT_EVENTUALLY(!shownQuestion(), 5000);
}

// A question asked while the user works in the application shows without the keyboard and stands
// on its own, and goes when the prompt goes (as the application quits).
TEST_F(Prompt, AQuestionOnItsOwnGoesWithThePrompt) {
    ASSERT_TRUE(KeyboardLoan::isWithApplication());
    Waiting asking("127.0.0.2", link->port(), {{"type", "pairRequest"}});
    ASSERT_EVENTUALLY(shownQuestion(), 5000);
    const QPointer<PairingQuestion> question = shownQuestion();
    EXPECT_EQ(question->parentWidget(), nullptr);
    delete prompt;
    EXPECT_FALSE(question);
}

// A question that waits while the interface language changes in Settings speaks the new one, either
// way, and still takes its answer.
TEST_F(Prompt, AWaitingQuestionFollowsTheInterfaceLanguage) {
    Waiting phone("127.0.0.1", link->port(), {{"type", "pairRequest"}, {"device", "Ala"}});
    ASSERT_EVENTUALLY(shownQuestion(), 5000);
    const QPointer<PairingQuestion> question = shownQuestion();
    const auto texts = [&] {
        return QStringList{question->questionLabel()->text(), question->allowButton()->text(),
            question->refuseButton()->text()};
    };
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    EXPECT_EQ(texts(), QStringList({"Connect “Ala (127.0.0.1)” to Vessamoor?", "Allow", "Reject"}));
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("pl"); });
    EXPECT_EQ(
        texts(), QStringList({"Połączyć „Ala (127.0.0.1)” z Vessamoor?", "Zezwól", "Odrzuć"}));
    ASSERT_TRUE(takesAClick(question));
    question->allowButton()->click();
    ASSERT_EVENTUALLY(phone.answered(), 5000);
    EXPECT_EQ(phone.reply().value("ok"), true);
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
    ASSERT_EVENTUALLY(shownQuestion(), 5000);
    const QPointer<PairingQuestion> question = shownQuestion();
    auto* allow = question->allowButton();
    auto* refuse = question->refuseButton();
    EXPECT_FALSE(allow->isEnabled());
    allow->click();
    for (auto* button : {allow, refuse}) {
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    EXPECT_EQ(allow->text(), "Zezwól") << "no underlined letter";
    EXPECT_LT(allow->x(), refuse->x()) << "listed first";
    ASSERT_TRUE(becomesAnswerable(question));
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
    ASSERT_EVENTUALLY(shownQuestion(), 5000);
    leaving.socket->abort();
    EXPECT_EVENTUALLY(!shownQuestion(), 5000);
}

// Keys and shortcuts common in editors, terminals and browsers: Alt with every letter (the
// underlined letter of a button, in either language), Return with each modifier, Tab to a button
// and on.
QList<QKeySequence> keysTypedForAnotherProgram() {
    QList<QKeySequence> keys;
    for (const auto* text : {"Return", "Enter", "Space", "Select", "Z", "Shift+Z", "Ctrl+Return",
             "Ctrl+Enter", "Alt+Return", "Alt+Enter", "Shift+Return", "Ctrl+S", "Ctrl+Z", "Ctrl+W",
             "Alt+Shift+Z", "Alt+Shift+A", "Ctrl+Alt+Z", "Tab, Space", "Tab, Tab, Space",
             "Tab, Return", "Tab, Tab, Return", "Shift+Tab, Space", "Tab, Alt+Z", "Tab, Alt+A",
             "Right, Space", "Left, Return"})
        keys.append(QKeySequence(QString::fromLatin1(text)));
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        keys.append(QKeySequence(QStringLiteral("Alt+") + QChar::fromLatin1(letter)));
    return keys;
}

class PromptKeys : public Prompt, public ::testing::WithParamInterface<const char*> {
protected:
    // Types every key of the table into the question, as the window system delivers them
    // (modifiers first, then through the shortcuts to the widget with the keyboard), with the
    // keyboard where the question put it and on each button. A question that some key answered
    // is reported with the key and replaced by another device's, so that the other keys are
    // still tried.
    void typeEveryKey(QPointer<PairingQuestion>& question, const char* when) {
        enum class Focus { asGiven, onRefuse, onAllow };
        for (const auto focus : {Focus::asGiven, Focus::onRefuse, Focus::onAllow}) {
            for (const auto& keys : keysTypedForAnotherProgram()) {
                if (!question)
                    return;
                SCOPED_TRACE(std::string(when) + ", with the keyboard "
                    + (focus == Focus::asGiven         ? "as given"
                            : focus == Focus::onRefuse ? "on Odrzuć"
                                                       : "on Zezwól")
                    + ": " + keys.toString().toStdString());
                if (focus == Focus::onRefuse)
                    question->refuseButton()->setFocus();
                else if (focus == Focus::onAllow)
                    question->allowButton()->setFocus();
                for (int index = 0; index < keys.count() && question; ++index) {
                    ASSERT_EQ(QGuiApplication::focusWindow(), question->windowHandle())
                        << "the question has the keyboard";
                    QTest::keyClick(QGuiApplication::focusWindow(), keys[index].key(),
                        keys[index].keyboardModifiers());
                }
                ASSERT_TRUE(noButtonPressLeft(question));
                if (question && question->isVisible())
                    continue;
                // The answer goes to the device over the network.
                ASSERT_EVENTUALLY(asking.back()->answered(), 20000);
                ADD_FAILURE() << "answered: "
                              << QJsonDocument(asking.back()->reply())
                                     .toJson(QJsonDocument::Compact)
                                     .toStdString();
                if (question)
                    question->close();
                // The user clicks into the window, which the next question may take the keyboard
                // from again.
                QTest::mouseClick(&window, Qt::LeftButton);
                question = nextQuestion();
            }
        }
    }
};

// Keys typed for another program reach the question once it has taken the keyboard: long after,
// after a click into it, once shown again, for the next device, and over another dialog. None
// lets a phone in. Escape held down from before answers nothing; pressed anew, it refuses.
TEST_P(PromptKeys, NoKeyLetsAPhoneInAndEscapePressedAnewRefuses) {
    const InterfaceLanguage language(GetParam());
    QPointer<PairingQuestion> question = nextQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->allowButton()->text(),
        QString::fromUtf8(GetParam() == std::string("pl") ? "Zezwól" : "Allow"));
    QTest::qWait(int(2 * PairingQuestion::hold.count()));
    typeEveryKey(question, "long after it took the keyboard");
    ASSERT_TRUE(question);
    QTest::mouseClick(question->questionLabel(), Qt::LeftButton);
    typeEveryKey(question, "after a click into it");
    ASSERT_TRUE(question);
    // Minimised, say, the keyboard going elsewhere, and brought back.
    question->hide();
    window.activateWindow();
    ASSERT_EVENTUALLY(window.isActiveWindow(), 5000);
    question->show();
    question->activateWindow();
    ASSERT_TRUE(becomesAnswerable(question));
    typeEveryKey(question, "shown again");
    ASSERT_TRUE(question);

    press(Qt::Key_Escape, {}, true);
    repeat(Qt::Key_Escape, {});
    settleEvents();
    EXPECT_FALSE(asking.back()->answered()) << "Escape held down from before";
    press(Qt::Key_Escape);
    ASSERT_EVENTUALLY(asking.back()->answered(), 5000);
    EXPECT_EQ(asking.back()->reply().value("ok"), false);

    // Answered from the keyboard, the question took it without the user turning here: the next
    // one takes it once the user has clicked into the window.
    QTest::mouseClick(&window, Qt::LeftButton);
    question = nextQuestion();
    typeEveryKey(question, "the next device's question");
    ASSERT_TRUE(question);
    QTest::mouseClick(question->refuseButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY(asking.back()->answered(), 5000);

    QMessageBox other(QMessageBox::Question, QStringLiteral("Vessamoor"),
        QStringLiteral("Zapisać?"), QMessageBox::Yes | QMessageBox::No, &window);
    other.setDefaultButton(QMessageBox::Yes);
    other.open();
    question = nextQuestion();
    typeEveryKey(question, "over another dialog");
    ASSERT_TRUE(question);
    // Typed the same way, Escape reaches the question and refuses.
    QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Escape);
    ASSERT_EVENTUALLY(asking.back()->answered(), 5000);
    EXPECT_EQ(asking.back()->reply().value("ok"), false);
}

INSTANTIATE_TEST_SUITE_P(, PromptKeys, ::testing::Values("pl", "en"), [](const auto& info) {
    return std::string(info.param == std::string("pl") ? "Polish" : "English");
});

} // namespace
