#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>

#include "app/views/settings_window.h"
#include "asked_while_typing.h"
#include "processing/account.h"
#include "support/interface_language.h"

namespace {

using PhoneClient::Waiting;

// A user typing words with Return into whatever has the keyboard, about every 0.3 s, in a
// process of its own, until the object ends.
class Typist {
public:
    Typist() {
        m_process.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
                QStringLiteral("while :; do for word in 'ls -la' zezwol 'git status' 'cd zdjecia' "
                               "allow; do xdotool type --delay 15 \"$word\"; xdotool key Return; "
                               "read -t 0.3 _; [ $? -gt 128 ] || exit 0; done; done")});
    }
    ~Typist() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }

private:
    QProcess m_process;
};

// The key presses that reach a question about a phone, and those that come while it takes an
// answer.
class KeysAtTheQuestion : public QObject {
public:
    KeysAtTheQuestion() { qApp->installEventFilter(this); }
    ~KeysAtTheQuestion() override { qApp->removeEventFilter(this); }

    int pressed = 0; // at any time, modifiers aside
    int returns = 0;
    int repeats = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* question = widget ? qobject_cast<PairingQuestion*>(widget->window()) : nullptr;
        // Where the key arrives first: a key a button leaves goes on to the question.
        auto* first = QApplication::focusWidget() ? QApplication::focusWidget() : question;
        if (event->type() != QEvent::KeyPress || !question || widget != first)
            return false;
        const auto& key = *static_cast<QKeyEvent*>(event);
        pressed += !isModifier(key.key());
        if (question->allowButton()->isEnabled() && question->takesKeys()) {
            returns += key.key() == Qt::Key_Return;
            repeats += key.isAutoRepeat();
        }
        return false;
    }

private:
    static bool isModifier(int key) {
        return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
            || key == Qt::Key_Meta || key == Qt::Key_AltGr;
    }
};

// Words and Return typed for another program every 0.3 s while twenty devices ask in turn, each
// while the user types there: the keyboard comes to each question, and the typing goes on into
// it, before and after "Zezwól" takes an answer, until the user refuses with a click. No device
// is let in. The user's phone is, with a click on "Zezwól".
TEST_P(AskedWhileTyping, NoDeviceIsLetInAndAClickOnZezwolLetsThePhoneIn) {
    const Typist typist;
    KeysAtTheQuestion keys;
    Snapshot::Sheet pictures;
    for (int device = 0; device < 20; ++device) {
        SCOPED_TRACE(device);
        ASSERT_TRUE(other.takeKeyboard());
        ASSERT_TRUE(other.receivesTyping());
        Waiting asking(QStringLiteral("127.0.0.%1").arg(20 + device), link->port(),
            {{"type", "pairRequest"}, {"device", "Obcy"}});
        const QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        if (device == 0)
            pictures.add(QStringLiteral("Zezwól held back"), question->grab().toImage());
        keys.returns = 0;
        // The keyboard comes to the question, and the typing goes on into it.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !question
                    || (question->allowButton()->isEnabled() && question->takesKeys()
                        && keys.returns >= 2);
            },
            30000));
        if (!question) {
            ASSERT_EVENTUALLY(asking.answered(), 20000);
            FAIL() << "the typing answered: "
                   << QJsonDocument(asking.reply()).toJson(QJsonDocument::Compact).toStdString();
        }
        if (device == 0)
            pictures.add(QStringLiteral("Zezwól takes a click"), question->grab().toImage());
        ASSERT_TRUE(Xdotool::click(centreOf(*question->refuseButton())));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    pictures.save(GetParam() ? QStringLiteral("pairing_question_managed")
                             : QStringLiteral("pairing_question_bare"));

    ASSERT_TRUE(other.takeKeyboard());
    ASSERT_TRUE(other.receivesTyping());
    expectTheUserToLetThePhoneIn();
}

// A question that took the keyboard from another program stays in front of the application's
// windows when the user turns to them: a click into the settings window lying over its place, or
// into the main window it holds, leaves it on top, where "Zezwól" lets the phone in.
TEST_P(AskedWhileTyping, AQuestionThatTookTheKeyboardStaysInFrontOfTheApplicationsWindows) {
    Account account;
    const QPointer<SettingsWindow> settings = SettingsWindow::open(*state, account);
    ASSERT_TRUE(settings);
    settings->move(kWindowArea.center() - QPoint(settings->width() / 2, settings->height() / 2));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, TestDesktop::patienceMs));
    ASSERT_TRUE(other.comeForward());
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
        {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
    const QPointer<PairingQuestion> question = questionWithTheKeyboard();
    ASSERT_TRUE(question);
    ASSERT_TRUE(takesAClick(question));
    // A corner of the window that neither the question nor, for the main window, the settings
    // cover.
    const auto beside = [&](const QWidget& in) {
        const auto itsPlace = question->frameGeometry().marginsAdded(QMargins(20, 20, 20, 20));
        const auto area = in.geometry().marginsRemoved(QMargins(30, 30, 30, 30));
        for (const QPoint point :
            {area.topLeft(), area.topRight(), area.bottomLeft(), area.bottomRight()}) {
            const bool underSettings = &in != settings && settings->frameGeometry().contains(point);
            if (!itsPlace.contains(point) && !underSettings)
                return point;
        }
        ADD_FAILURE() << "no place to click beside the question";
        return area.center();
    };
    for (QWidget* into : {static_cast<QWidget*>(settings.data()), static_cast<QWidget*>(&window)}) {
        SCOPED_TRACE(into == &window ? "the main window" : "the settings window");
        ASSERT_TRUE(Xdotool::click(beside(*into)));
        ASSERT_TRUE(settled());
        ASSERT_TRUE(question);
        EXPECT_TRUE(
            TestDesktop::stackedAbove(quint32(question->winId()), quint32(settings->winId())))
            << "over the settings";
        EXPECT_TRUE(TestDesktop::stackedAbove(quint32(question->winId()), quint32(window.winId())))
            << "over the main window";
    }
    ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
    ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
    EXPECT_EQ(phone.reply().value("ok"), true);
    delete settings;
}

// Shortcuts common in editors, terminals and browsers, typed for another program from half a
// second to five after a device's question took the keyboard from it (counted from when it has
// the keyboard), in either language: none
// lets the device in. The user's phone is let in with a click on "Zezwól".
TEST_P(AskedWhileTyping, NoShortcutTypedForAnotherProgramLetsADeviceIn) {
    using namespace std::chrono_literals;
    struct Shortcut {
        const char* keys; // as xdotool names them
        const char* language;
        std::chrono::milliseconds after;
    };
    const Shortcut shortcuts[] = {
        {"alt+z", "pl", 1500ms},
        {"alt+a", "en", 2000ms},
        {"alt+z", "en", 3000ms},
        {"alt+a", "pl", 5000ms},
        {"alt+shift+z", "pl", 1000ms},
        {"alt+o", "pl", 500ms},
        {"ctrl+Return", "en", 1500ms},
        {"alt+Return", "pl", 2000ms},
        {"ctrl+KP_Enter", "en", 3000ms},
        {"ctrl+s", "pl", 1500ms},
        {"Tab space", "pl", 1500ms},
        {"Tab Tab space", "en", 2000ms},
        {"Tab Return", "pl", 1000ms},
        {"Tab Tab Return", "en", 5000ms},
        {"shift+Tab space", "pl", 3000ms},
        {"Tab alt+z", "pl", 2000ms},
    };
    KeysAtTheQuestion keys;
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE(std::string(shortcut.keys) + " in " + shortcut.language + " after "
            + std::to_string(shortcut.after.count()) + " ms");
        const InterfaceLanguage language(shortcut.language);
        const auto asking = askedWhileTypingElsewhere();
        const QPointer<PairingQuestion> question = questionWithTheKeyboard();
        ASSERT_TRUE(question);
        QElapsedTimer withTheKeyboard;
        withTheKeyboard.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !question || withTheKeyboard.elapsed() >= shortcut.after.count(); },
            30000 + shortcut.after.count()));
        const auto typed = QString::fromLatin1(shortcut.keys).split(u' ');
        const int before = keys.pressed;
        ASSERT_TRUE(Xdotool::run(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
            + typed));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !question || keys.pressed >= before + typed.size(); }, 20000))
            << "the keys reach the question";
        ASSERT_TRUE(noButtonPressLeft(question));
        if (!question) {
            ASSERT_EVENTUALLY(asking->answered(), 20000);
            ADD_FAILURE()
                << "answered: "
                << QJsonDocument(asking->reply()).toJson(QJsonDocument::Compact).toStdString();
            continue;
        }
        ASSERT_TRUE(Xdotool::click(centreOf(*question->refuseButton())));
        ASSERT_EVENTUALLY(asking->answered(), 20000);
        EXPECT_EQ(asking->reply().value("ok"), false);
    }

    ASSERT_TRUE(other.takeKeyboard());
    expectTheUserToLetThePhoneIn();
}

// A key or mouse button already down as the question opens answers nothing, however long it is
// held: Alt+Z repeating, or the button pressed where "Zezwól" then appears. A click lets the
// phone in.
TEST_P(AskedWhileTyping, AKeyOrButtonDownFromBeforeLetsNoPhoneIn) {
    KeysAtTheQuestion keys;
    ASSERT_TRUE(other.takeKeyboard());
    {
        SCOPED_TRACE("Alt+Z held down");
        ASSERT_TRUE(Xdotool::run({QStringLiteral("keydown"), QStringLiteral("alt+z")}));
        Waiting asking(QStringLiteral("127.0.0.50"), link->port(), {{"type", "pairRequest"}});
        QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(question));
        keys.repeats = 0;
        EXPECT_EVENTUALLY(keys.repeats >= 3, 20000);
        ASSERT_TRUE(Xdotool::run({QStringLiteral("keyup"), QStringLiteral("alt+z")}));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    {
        SCOPED_TRACE("the mouse button held down");
        // The button goes down on the other program's window, where "Zezwól" then appears.
        ASSERT_TRUE(Xdotool::run({QStringLiteral("windowmove"), QString::number(other.id()),
            QString::number(kOverTheMiddle.x()), QString::number(kOverTheMiddle.y())}));
        const auto first = askedWhileTypingElsewhere();
        QPointer<PairingQuestion> question = questionWithTheKeyboard();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(question));
        const auto allowAt = centreOf(*question->allowButton());
        ASSERT_TRUE(kOverTheMiddle.contains(allowAt));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(first->answered(), 20000);
        // Answered from the keyboard, the question took it without the user turning here.
        clickIntoTheWindow();
        ASSERT_TRUE(other.comeForward());
        ASSERT_TRUE(Xdotool::moveTo(allowAt));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mousedown"), QStringLiteral("1")}));
        Waiting asking(QStringLiteral("127.0.0.51"), link->port(), {{"type", "pairRequest"}});
        question = questionWithTheKeyboard();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(question));
        // Where the manager put the last one.
        ASSERT_EVENTUALLY(centreOf(*question->allowButton()) == allowAt, 20000);
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    expectTheUserToLetThePhoneIn();
}

// Calls back when the object gets an event of the type from the window system.
class EventWatch : public QObject {
public:
    EventWatch(QObject& watched, QEvent::Type type, std::function<void()> seen)
        : m_watched(&watched)
        , m_type(type)
        , m_seen(std::move(seen)) {
        watched.installEventFilter(this);
    }
    ~EventWatch() override {
        if (m_watched)
            m_watched->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type && event->spontaneous())
            m_seen();
        return false;
    }

private:
    QPointer<QObject> m_watched;
    QEvent::Type m_type;
    std::function<void()> m_seen;
};

// Where the keyboard went as questions that took it closed, counted.
struct KeyboardReturns {
    int toTheOtherProgram = 0;
    int toTheApplication = 0;
    int toNoWindow = 0;
    int toAnotherWindow = 0;
    int takenMoreThanOnce = 0; // rounds in which the other program lost it again before it came back
    int lateBack = 0; // rounds in which it was elsewhere as the question left the screen
};

// Where the keyboard is as the first question leaves the screen: a question gives it back before
// it goes, so that it never passes through another window on its way.
class KeyboardAsTheQuestionLeaves : public QObject {
public:
    KeyboardAsTheQuestionLeaves() { qApp->installEventFilter(this); }
    ~KeyboardAsTheQuestionLeaves() override { qApp->removeEventFilter(this); }
    std::optional<quint32> focus;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!focus && event->type() == QEvent::Hide && qobject_cast<PairingQuestion*>(watched))
            focus = X11Windows::inputFocus().value_or(0);
        return false;
    }
};

// Stops the window manager as a question is about to go on screen, once the manager has handled
// what was asked of it before: it has given the keyboard to the main window the question goes
// over, and has yet to map the question.
class StopsTheManagerBeforeAQuestionShows : public QObject {
public:
    StopsTheManagerBeforeAQuestionShows(TestDesktop::WindowManager& manager, QWidget& window)
        : m_manager(manager)
        , m_window(window) {
        qApp->installEventFilter(this);
    }
    ~StopsTheManagerBeforeAQuestionShows() override { m_manager.setStopped(false); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The show event comes before the window is mapped.
        if (event->type() == QEvent::Show && qobject_cast<PairingQuestion*>(watched)
            && m_manager.caughtUp(quint32(m_window.winId())))
            m_manager.setStopped(true);
        return false;
    }

private:
    TestDesktop::WindowManager& m_manager;
    QWidget& m_window;
};

// A question that took the keyboard from another program gives it back there as it goes, every
// time, with the window manager or without it, however soon after taking it. Each way a question
// ends is a test of fifty rounds.
class GivingTheKeyboardBack : public AskedWhileTyping {
protected:
    static constexpr int kRounds = 50;

    // Rounds of a device asking while the user types in another program, each ended by `round`
    // (false when the round proves nothing and is asked again): the keyboard comes back to the
    // program every time, and leaves it only once in a round.
    void expectItBackEveryTime(const std::function<bool(Waiting&)>& round) {
        KeyboardReturns returns;
        for (int done = 0, tried = 0; done < kRounds && tried < 3 * kRounds; ++tried) {
            const auto asking = askedWhileTypingElsewhere();
            const auto lostBefore = other.keyboardWentTo().size();
            KeyboardAsTheQuestionLeaves leaving;
            if (!round(*asking))
                continue;
            ++done;
            ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
            ASSERT_TRUE(settled());
            if (other.keyboardWentTo().size() - lostBefore > 1)
                ++returns.takenMoreThanOnce;
            if (leaving.focus != other.id()) {
                ++returns.lateBack;
                std::string where = "no question left the screen";
                if (leaving.focus && *leaving.focus)
                    where = "the question left with the keyboard in window "
                        + std::to_string(*leaving.focus);
                else if (leaving.focus)
                    where = "the question left with the keyboard in no window";
                // The rounds after it would each wait out the display's patience.
                FAIL() << "round " << done << ": " << where << ", not back in the other program ("
                       << other.id() << ")";
            }
            const auto focus = Xdotool::focusedWindow().value_or(0);
            const auto holder = X11Windows::programWindowHolding(focus).value_or(0);
            if (focus == other.id())
                ++returns.toTheOtherProgram;
            else if (holder == 0)
                ++returns.toNoWindow;
            else if (isApplicationWindow(focus))
                ++returns.toTheApplication;
            else
                ++returns.toAnotherWindow;
        }
        std::printf("[ measured ] %s, %s: the keyboard back in the other program %d times of %d, "
                    "in the application %d, in no window %d, elsewhere %d; taken again before it "
                    "came back %d times; elsewhere as the question left %d times\n",
            GetParam() ? "managed" : "bare",
            ::testing::UnitTest::GetInstance()->current_test_info()->name(),
            returns.toTheOtherProgram, kRounds, returns.toTheApplication, returns.toNoWindow,
            returns.toAnotherWindow, returns.takenMoreThanOnce, returns.lateBack);
        EXPECT_EQ(returns.toTheOtherProgram, kRounds);
        EXPECT_EQ(returns.toTheApplication, 0);
        EXPECT_EQ(returns.takenMoreThanOnce, 0);
    }

    // The same for a question that has taken the keyboard, ended by `end`.
    void expectItBackEveryTimeOnceTaken(
        const std::function<bool(PairingQuestion&, Waiting&)>& end) {
        expectItBackEveryTime([&](Waiting& asking) {
            const QPointer<PairingQuestion> question = questionWithTheKeyboard();
            return question && end(*question, asking);
        });
    }
};

// Once the user has clicked into the question after it could be seen, the keyboard stays here
// when its device leaves.
TEST_P(GivingTheKeyboardBack, ItStaysHereOnceTheUserClicksIntoTheQuestionItCanSee) {
    const auto asking = askedWhileTypingElsewhere();
    const QPointer<PairingQuestion> question = questionWithTheKeyboard();
    ASSERT_TRUE(takesAClick(question));
    ASSERT_TRUE(Xdotool::click(centreOf(*question->questionLabel())));
    asking->socket->abort();
    ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
    ASSERT_TRUE(settled());
    // The application hears of the keyboard after the X server has handed it on.
    ASSERT_EVENTUALLY(QApplication::activeWindow() == &window, TestDesktop::patienceMs);
    // Held there, not only passing through.
    for (int look = 0; look < 10; ++look) {
        EXPECT_EQ(QApplication::activeWindow(), &window);
        EXPECT_TRUE(isApplicationWindow(Xdotool::focusedWindow().value_or(0)));
        QTest::qWait(100);
    }
}

TEST_P(GivingTheKeyboardBack, EveryTimeTheDeviceLeaves) {
    expectItBackEveryTimeOnceTaken([](PairingQuestion&, Waiting& asking) {
        asking.socket->abort();
        return true;
    });
}

// Its requests wait while the question goes: whatever the application asks of it then is handled
// in turn afterwards.
TEST_P(GivingTheKeyboardBack, EveryTimeTheDeviceLeavesWhileTheManagerIsTooBusyToAnswer) {
    if (!manager)
        GTEST_SKIP() << "a window manager's delay";
    expectItBackEveryTimeOnceTaken([&](PairingQuestion& question, Waiting& asking) {
        const QPointer<PairingQuestion> guard = &question;
        manager->setStopped(true);
        asking.socket->abort();
        const bool gone = QTest::qWaitFor([&] { return !guard; }, TestDesktop::patienceMs);
        manager->setStopped(false);
        return gone;
    });
}

// The manager has given the main window the keyboard and is too busy to put the question on screen
// when its device leaves; what it was asked since is handled after that.
TEST_P(GivingTheKeyboardBack, EveryTimeTheDeviceLeavesBeforeTheManagerHasPutTheQuestionOnScreen) {
    if (!manager)
        GTEST_SKIP() << "a window manager's delay";
    StopsTheManagerBeforeAQuestionShows stopping(*manager, window);
    expectItBackEveryTime([&](Waiting& asking) {
        const QPointer<PairingQuestion> question = questionShown();
        asking.socket->abort();
        const bool gone
            = question && QTest::qWaitFor([&] { return !question; }, TestDesktop::patienceMs);
        manager->setStopped(false);
        return gone;
    });
}

TEST_P(GivingTheKeyboardBack, EveryTimeEscapeRefuses) {
    expectItBackEveryTimeOnceTaken([](PairingQuestion& question, Waiting&) {
        return becomesAnswerable(&question) && Xdotool::key("Escape");
    });
}

TEST_P(GivingTheKeyboardBack, EveryTimeAltF4Refuses) {
    if (!manager)
        GTEST_SKIP() << "only a window manager closes a window from its keys";
    expectItBackEveryTimeOnceTaken([](PairingQuestion& question, Waiting&) {
        return becomesAnswerable(&question) && Xdotool::key("alt+F4");
    });
}

// A click into the question in its first second on screen, before it could be seen, was meant for
// the program it came over; then the device leaves.
TEST_P(GivingTheKeyboardBack, EveryTimeTheUserClickedIntoTheQuestionInItsFirstSecond) {
    expectItBackEveryTimeOnceTaken([](PairingQuestion& question, Waiting& asking) {
        std::optional<bool> seenBeforeTheClick;
        EventWatch watch(*question.windowHandle(), QEvent::MouseButtonPress,
            [&] { seenBeforeTheClick = question.hasBeenSeen(); });
        const bool clicked = Xdotool::click(centreOf(*question.questionLabel()))
            && QTest::qWaitFor(
                [&] { return seenBeforeTheClick.has_value(); }, TestDesktop::patienceMs);
        asking.socket->abort();
        return clicked && !*seenBeforeTheClick;
    });
}

TEST_P(GivingTheKeyboardBack, EveryTimeNobodyAnswers) {
    link->setPairingTimeout(std::chrono::milliseconds(300));
    expectItBackEveryTime([](Waiting& asking) {
        return QTest::qWaitFor([&] { return asking.answered(); }, TestDesktop::patienceMs)
            && asking.reply().value("ok") == false;
    });
}

INSTANTIATE_TEST_SUITE_P(, GivingTheKeyboardBack, ::testing::Bool(), managedOrBare);

// The window manager's close (Alt+F4, or "Close" in the window's menu) is typed as easily for
// another program as Escape: within the question's first second with the keyboard it answers
// nothing, and the device is asked about still; after that it refuses. The menu's hold on the
// keyboard, however long the user looks at it, takes nothing from that second.
TEST_P(AskedWhileTyping, TheManagersCloseAnswersOnlyAsEscapeDoes) {
    if (!GetParam())
        GTEST_SKIP() << "only a window manager closes a window from its keys or menu";
    const auto type = [](const QStringList& keys) {
        return Xdotool::run(
            QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
            + keys);
    };
    struct Close {
        const char* name;
        std::function<bool(PairingQuestion&)> close;
    };
    const Close closes[] = {
        {"Alt+F4", [&](PairingQuestion&) { return type({QStringLiteral("alt+F4")}); }},
        {"the window menu's Close at once",
            [&](PairingQuestion&) {
                return type({QStringLiteral("alt+space"), QStringLiteral("c")});
            }},
        // Open long enough for the toolkit to count the question inactive under the menu's grab.
        {"the window menu's Close after a look at the menu",
            [&](PairingQuestion& question) {
                const QPointer<PairingQuestion> guard = &question;
                return type({QStringLiteral("alt+space")})
                    && QTest::qWaitFor(
                        [&] { return !guard || !guard->isActiveWindow(); }, TestDesktop::patienceMs)
                    && type({QStringLiteral("c")});
            }},
    };
    for (const auto& close : closes) {
        SCOPED_TRACE(close.name);
        // A close that the machine delivers only after the first second proves nothing: the
        // device is refused and another one asks.
        bool closedEarly = false;
        for (int attempt = 0; attempt < 5 && !closedEarly; ++attempt) {
            const auto asking = askedWhileTypingElsewhere();
            const QPointer<PairingQuestion> question = questionWithTheKeyboard();
            ASSERT_TRUE(question);
            std::optional<bool> answeredByItself;
            EventWatch watch(
                *question, QEvent::Close, [&] { answeredByItself = question->takesKeys(); });
            ASSERT_TRUE(close.close(*question));
            ASSERT_EVENTUALLY(answeredByItself.has_value(), TestDesktop::patienceMs)
                << "the manager closes the question";
            if (*answeredByItself) {
                ASSERT_EVENTUALLY(asking->answered(), TestDesktop::patienceMs);
                EXPECT_EQ(asking->reply().value("ok"), false) << "refused after the first second";
                continue;
            }
            closedEarly = true;
            settleEvents();
            EXPECT_TRUE(question && question->isVisible()) << "the question stays";
            EXPECT_FALSE(asking->answered());
            ASSERT_TRUE(becomesAnswerable(question));
            ASSERT_TRUE(close.close(*question));
            ASSERT_EVENTUALLY(asking->answered(), TestDesktop::patienceMs)
                << "refused after the first second";
            EXPECT_EQ(asking->reply().value("ok"), false);
        }
        EXPECT_TRUE(closedEarly) << "no close arrived within the first second";
    }
    expectTheUserToLetThePhoneIn();
}

INSTANTIATE_TEST_SUITE_P(, AskedWhileTyping, ::testing::Bool(), managedOrBare);

} // namespace
