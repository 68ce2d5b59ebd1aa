#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QLabel>
#include <QPushButton>

#include "asked_while_typing.h"
#include "look/window_placement.h"

namespace {

using namespace std::chrono_literals;
using From = AskingAndLeaving::From;
using PhoneClient::Waiting;

// The colour of the other program's field.
const QColor kOtherProgram(255, 0, 255);

// A device that asks once, a moment after the row begins, and keeps its request open.
class KeepingItsRequestOpen {
public:
    KeepingItsRequestOpen(quint16 port, std::chrono::milliseconds after) {
        QTimer::singleShot(after, &m_timer, [this, port] {
            m_asking = std::make_unique<Waiting>(QStringLiteral("127.0.0.40"), port,
                QJsonObject{{"type", "pairRequest"}, {"device", "Uparty"}});
        });
    }

private:
    QObject m_timer;
    std::unique_ptr<Waiting> m_asking;
};

// The other program's window over the middle of the main window, where questions show.
class TypingOverTheWindow : public AskedWhileTyping { };

// What asks during a row: devices asking and leaving, and one keeping its request open.
struct Devices {
    std::unique_ptr<AskingAndLeaving> leaving;
    std::unique_ptr<KeepingItsRequestOpen> keeping;
};

// A person types two hundred letters at ten a second into another program's window that lies
// over the middle of the main window, where questions show, clicking into it every two seconds,
// while devices ask: none, one, one address every half second, a hundred new addresses a second,
// and those with a device keeping its request open. The devices take the keyboard from the
// program at most once in each row (the user clicks into the application before each); later
// questions wait under the program's window, where they take none of its clicks, and the typing
// goes on there. The user's phone pairs with a click once the user turns to the application,
// during a flood and after it.
TEST_P(TypingOverTheWindow, DevicesTakeTheKeyboardFromTheProgramOverTheirWindowAtMostOnce) {
    struct Row {
        const char* name;
        std::function<Devices(quint16)> devices;
    };
    const Row rows[] = {
        {"no device", {}},
        {"one request, held 0.2 s",
            [](quint16 port) {
                return Devices{
                    std::make_unique<AskingAndLeaving>(port, 3s, 200ms, From::oneAddress, 1),
                    nullptr};
            }},
        {"one address asking every 0.5 s, each request held 0.2 s",
            [](quint16 port) {
                return Devices{
                    std::make_unique<AskingAndLeaving>(port, 500ms, 200ms, From::oneAddress),
                    nullptr};
            }},
        {"100 new addresses a second, each request held 0.2 s",
            [](quint16 port) {
                return Devices{
                    std::make_unique<AskingAndLeaving>(port, 10ms, 200ms, From::newAddresses),
                    nullptr};
            }},
        {"100 new addresses a second, and a device keeping its request open from 1 s on",
            [](quint16 port) {
                return Devices{
                    std::make_unique<AskingAndLeaving>(port, 10ms, 200ms, From::newAddresses),
                    std::make_unique<KeepingItsRequestOpen>(port, 1s)};
            }},
    };
    otherWindowOverTheMiddle();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The user has turned to the application, and is back in the other program.
        clickIntoTheWindow();
        ASSERT_TRUE(other.comeForward());
        const int lettersBefore = other.letters();
        const auto lostBefore = other.keyboardWentTo().size();
        WhatTheApplicationSees seen;
        {
            LetterTypist typist(kOverTheMiddle.center());
            auto devices = row.devices ? row.devices(link->port()) : Devices{};
            ASSERT_TRUE(typist.done());
            // The devices go as the typing ends.
        }
        // Every device has gone, and every letter has reached the other program or this one.
        ASSERT_EVENTUALLY(
            link->openConnections() == 0 && !shownQuestion(), TestDesktop::patienceMs);
        ASSERT_TRUE(other.takeKeyboard());
        const int returns = other.returns();
        ASSERT_TRUE(Xdotool::key("Return"));
        ASSERT_EVENTUALLY(other.returns() > returns, TestDesktop::patienceMs);
        const int letters = other.letters() - lettersBefore;
        const auto wentTo = other.keyboardWentTo().mid(lostBefore);
        std::string places;
        for (const auto id : wentTo)
            places += " " + seen.placeOf(id);
        std::printf("[ measured ] %s, %s: %d questions, %d of %d letters (%d here), the keyboard "
                    "taken %d times:%s\n",
            GetParam() ? "managed" : "bare", row.name, seen.questions, letters, 200, seen.letters,
            int(wentTo.size()), places.c_str());
        EXPECT_EQ(seen.questions > 0, bool(row.devices));
        EXPECT_LE(wentTo.size(), row.devices ? 1 : 0) << "went to" << places;
        EXPECT_GE(letters, 195);
    }

    SCOPED_TRACE("the user's phone during a flood, and after it");
    {
        AskingAndLeaving flood(link->port(), 10ms, 200ms, From::newAddresses);
        ASSERT_TRUE(other.takeKeyboard());
        expectTheUserToLetThePhoneIn();
    }
    ASSERT_TRUE(other.takeKeyboard());
    expectTheUserToLetThePhoneIn();
}

// Once a question has taken the keyboard from the program the user types in and given it back,
// the next one shows without it and waits with the application's windows, under that program's
// window, while the application asks for attention; the typing goes on there. When the user
// turns to the application (a click into its window, its taskbar entry, a start bringing it
// forward) the question comes in front, and a click on "Zezwól" lets the user's phone in.
TEST_P(TypingOverTheWindow, AQuestionWithoutTheKeyboardWaitsUnderTheProgramTheUserTypesIn) {
    struct Turn {
        const char* name;
        bool managed; // needs a window manager
        std::function<void()> turn;
    };
    const Turn turns[] = {
        {"a click into the main window", false, [&] { clickIntoTheWindow(); }},
        {"its taskbar entry", true,
            [&] {
                ASSERT_TRUE(Xdotool::run(
                    {QStringLiteral("windowactivate"), QString::number(window.winId())}));
            }},
        {"a start bringing it forward", false,
            [&] {
                KeyboardLoan::shared().userTurnedHere();
                WindowPlacement::bringForward(window);
            }},
    };
    otherWindowOverTheMiddle();
    int device = 0;
    for (const auto& turn : turns) {
        if (turn.managed && !GetParam())
            continue;
        SCOPED_TRACE(turn.name);
        {
            Waiting leaving(QStringLiteral("127.0.0.%1").arg(20 + device++), link->port(),
                {{"type", "pairRequest"}, {"device", "Obcy"}});
            const QPointer<PairingQuestion> question = questionWithTheKeyboard();
            ASSERT_TRUE(question);
            leaving.socket->abort();
            ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
            ASSERT_EVENTUALLY(Xdotool::focusedWindow() == other.id(), TestDesktop::patienceMs);
        }
        Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
            {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
        const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
        ASSERT_TRUE(question);
        ASSERT_TRUE(settled());
        EXPECT_FALSE(question->isActiveWindow());
        EXPECT_EQ(Xdotool::focusedWindow(), other.id());
        // Where it shows over the main window, the screen shows the other program's window.
        EXPECT_EQ(X11Windows::grab(0).pixelColor(kWindowArea.center()), kOtherProgram);
        if (GetParam()) {
            EXPECT_EVENTUALLY(
                TestDesktop::demandsAttention(quint32(window.winId())), TestDesktop::patienceMs)
                << "the taskbar shows the application asks for attention";
        }
        const int letters = other.letters();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("abc")}));
        EXPECT_EVENTUALLY(other.letters() == letters + 3, TestDesktop::patienceMs);

        turn.turn();
        ASSERT_TRUE(takesAClick(question));
        EXPECT_TRUE(showsInFront(question)) << "the question comes in front";
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
        EXPECT_EQ(phone.reply().value("ok"), true);
        // Back to typing in the other program, as before the next row.
        ASSERT_TRUE(other.takeKeyboard());
    }
}

// While the main window is closed, a question that does not take the keyboard waits unshown, over
// no program's window, until the user opens the application again; then "Zezwól" lets the phone
// in.
TEST_P(TypingOverTheWindow, AQuestionWaitsWhileTheMainWindowIsClosed) {
    ASSERT_NO_FATAL_FAILURE(theQuestionThatTookTheKeyboardWent());
    window.close();
    ASSERT_EVENTUALLY(!window.isVisible(), TestDesktop::patienceMs);
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
        {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
    const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
    ASSERT_TRUE(question);
    settleEvents();
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(Xdotool::focusedWindow(), other.id());

    // Started again from the launcher.
    KeyboardLoan::shared().userTurnedHere();
    WindowPlacement::bringForward(window);
    ASSERT_TRUE(takesAClick(question));
    EXPECT_TRUE(showsInFront(question));
    ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
    ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
    EXPECT_EQ(phone.reply().value("ok"), true);
}

// The taskbar asks for attention only while a question waits for the user to turn here: it stops
// once the question's device leaves, once nobody answered in time, and once the user turns to the
// application, where the question comes in front.
TEST_P(TypingOverTheWindow, TheTaskbarAsksForAttentionOnlyWhileAQuestionWaits) {
    link->setPairingTimeout(std::chrono::seconds(3));
    otherWindowOverTheMiddle();
    struct Ending {
        const char* name;
        std::function<void(Waiting&, PairingQuestion&)> end;
    };
    const Ending endings[] = {
        {"its device leaves", [](Waiting& phone, PairingQuestion&) { phone.socket->abort(); }},
        {"nobody answers",
            [](Waiting& phone, PairingQuestion&) {
                ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
            }},
        {"the user turns to the application",
            [&](Waiting&, PairingQuestion& question) {
                clickIntoTheWindow();
                EXPECT_TRUE(showsInFront(&question));
            }},
    };
    int device = 0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_NO_FATAL_FAILURE(theQuestionThatTookTheKeyboardWent());
        Waiting phone(QStringLiteral("127.0.0.%1").arg(60 + device++), link->port(),
            {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
        const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
        ASSERT_TRUE(question);
        ASSERT_EVENTUALLY(
            TestDesktop::demandsAttention(quint32(window.winId())), TestDesktop::patienceMs)
            << "the taskbar asks for attention while the question waits";
        ending.end(phone, *question);
        EXPECT_EVENTUALLY(
            !TestDesktop::demandsAttention(quint32(window.winId())), TestDesktop::patienceMs)
            << "no question waits";
        if (question)
            question->reject();
        ASSERT_TRUE(other.comeForward());
    }
}

INSTANTIATE_TEST_SUITE_P(, TypingOverTheWindow, ::testing::Bool(), managedOrBare);

// Another program's window fills the screen behind the main window, as a browser left maximised
// does, and the user types in a program beside the main window.
class AWindowBehind : public AskedWhileTyping {
protected:
    void SetUp() override {
        AskedWhileTyping::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(behind.shown());
        // However the two were mapped, the main window lies over the one behind.
        ASSERT_TRUE(Xdotool::run({QStringLiteral("windowraise"), QString::number(window.winId())}));
        ASSERT_EVENTUALLY(TestDesktop::stackedAbove(quint32(window.winId()), behind.id()),
            TestDesktop::patienceMs);
        ASSERT_TRUE(other.comeForward());
    }

    TypingWindow behind{QRect(0, 0, 1600, 1000)};
};

// A window below the main window holds no question back: with the main window in plain view, a
// question that does not take the keyboard shows in front of it at once, while the typing goes on
// in the other program and the taskbar asks for attention; a click into the main window, then on
// "Zezwól", lets the phone in.
TEST_P(AWindowBehind, HoldsNoQuestionBack) {
    ASSERT_NO_FATAL_FAILURE(theQuestionThatTookTheKeyboardWent());
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
        {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
    const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
    ASSERT_TRUE(question);
    ASSERT_EVENTUALLY(question->isVisible(), TestDesktop::patienceMs) << "shown at once";
    EXPECT_TRUE(showsInFront(question));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(TestDesktop::stackedAbove(quint32(question->winId()), quint32(window.winId())));
    EXPECT_EQ(Xdotool::focusedWindow(), other.id());
    EXPECT_TRUE(TestDesktop::demandsAttention(quint32(window.winId())));
    const int letters = other.letters();
    ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("abc")}));
    EXPECT_EVENTUALLY(other.letters() == letters + 3, TestDesktop::patienceMs);

    clickIntoTheWindow();
    ASSERT_TRUE(takesAClick(question));
    ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
    ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
    EXPECT_EQ(phone.reply().value("ok"), true);
    EXPECT_FALSE(TestDesktop::demandsAttention(quint32(window.winId())));
}

INSTANTIATE_TEST_SUITE_P(, AWindowBehind, ::testing::Bool(), managedOrBare);

} // namespace
