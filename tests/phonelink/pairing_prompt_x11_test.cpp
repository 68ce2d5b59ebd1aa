#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>

#include "look/keyboard_hand_back.h"
#include "look/keyboard_loan.h"
#include "look/window_placement.h"
#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "platform/x11_windows.h"
#include "shown_question.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

using PhoneClient::Waiting;

// Another program's window, in a process of its own, that counts the Returns and letters reaching
// it and the times the keyboard left it.
class TypingWindow {
public:
    explicit TypingWindow(const QRect& geometry) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const auto line = m_process.readLine().trimmed();
                if (line == "return")
                    ++m_returns;
                else if (line == "letter")
                    ++m_letters;
                else if (line == "focus out")
                    ++m_keyboardLost;
                else if (line.startsWith("window "))
                    m_id = line.mid(7).toUInt();
            }
        });
        m_process.start(QStringLiteral(VESSAMOOR_TYPING_WINDOW),
            {QString::number(geometry.x()), QString::number(geometry.y()),
                QString::number(geometry.width()), QString::number(geometry.height())});
    }
    ~TypingWindow() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    bool shown() {
        return QTest::qWaitFor([&] { return m_id.has_value(); }, 20000);
    }
    quint32 id() const { return m_id.value_or(0); }
    int returns() const { return m_returns; }
    int letters() const { return m_letters; }
    int keyboardLost() const { return m_keyboardLost; }
    // The user clicks into it: true once the keyboard is there.
    bool takeKeyboard() {
        const auto id = QString::number(*m_id);
        return QTest::qWaitFor(
            [&] {
                Xdotool::run({QStringLiteral("windowfocus"), id});
                return QTest::qWaitFor([&] { return Xdotool::focusedWindow() == *m_id; }, 300);
            },
            20000);
    }
    // The user types on there: true once a Return more has arrived.
    bool receivesTyping() {
        const auto before = m_returns;
        return QTest::qWaitFor([&] { return m_returns > before; }, 20000);
    }

private:
    QProcess m_process;
    std::optional<quint32> m_id;
    int m_returns = 0;
    int m_letters = 0;
    int m_keyboardLost = 0;
};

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

// A person typing letters at ten a second into another program's window, two hundred in all,
// turning back to that window every two seconds (as after a glance elsewhere), in a process of its
// own.
class LetterTypist {
public:
    explicit LetterTypist(quint32 window) {
        m_process.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
                // xdotool waits half the delay after each press and half after each release.
                QStringLiteral("for round in $(seq 10); do xdotool windowfocus %1; "
                               "xdotool type --delay 200 abcdefghijklmnopqrst; done")
                    .arg(window)});
    }
    ~LetterTypist() {
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    static constexpr int letters = 200;
    bool done() {
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; }, 120000)
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
};

// Devices that ask to pair and leave before anyone answers: every `every`, a request from one
// address or from a new one each time, its connection closed after `held`.
class AskingAndLeaving {
public:
    enum class From { oneAddress, newAddresses };
    AskingAndLeaving(quint16 port, std::chrono::milliseconds every, std::chrono::milliseconds held,
        From from, int times)
        : m_port(port)
        , m_held(held)
        , m_from(from)
        , m_left(times) {
        m_timer.setInterval(every);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ask(); });
        m_timer.start();
    }
    int asked() const { return m_asked; }
    bool finished() const { return m_left == 0; }

private:
    void ask() {
        if (m_left == 0) {
            m_timer.stop();
            return;
        }
        --m_left;
        const auto address = m_from == From::oneAddress
            ? QStringLiteral("127.0.0.30")
            : QStringLiteral("127.1.%1.%2").arg(m_asked / 250).arg(m_asked % 250 + 1);
        ++m_asked;
        auto* socket = new QTcpSocket;
        if (!socket->bind(QHostAddress(address))) {
            ADD_FAILURE() << "cannot ask from " << address.toStdString();
            delete socket;
            return;
        }
        QObject::connect(socket, &QTcpSocket::connected, socket, [socket] {
            socket->write(PhoneClient::frame({{"type", "pairRequest"}, {"device", "Obcy"}}));
        });
        QTimer::singleShot(m_held, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
        socket->connectToHost(QHostAddress::LocalHost, m_port);
    }

    quint16 m_port;
    std::chrono::milliseconds m_held;
    From m_from;
    int m_left;
    int m_asked = 0;
    QTimer m_timer;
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

QPoint centreOf(const QWidget& widget) {
    return widget.mapToGlobal(widget.rect().center());
}

// The main window over the phone link, brought forward when a phone asks as the application
// does, beside another program's window; with or without a window manager.
class AskedWhileTyping : public PhoneLibrary, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        PhoneLibrary::SetUp();
        Snapshot::useTheme();
        // The user has just opened the application.
        KeyboardLoan::shared().userTurnedHere();
        new PairingPrompt(*link, *state, &window);
        window.setGeometry(560, 200, 900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestDesktop::patienceMs));
        ASSERT_TRUE(other.shown());
    }

    // The question about the phone asking, once it has taken the keyboard; null when it does not.
    PairingQuestion* questionWithTheKeyboard() {
        const QPointer<PairingQuestion> question = questionShown();
        if (!question
            || !QTest::qWaitFor(
                [&] { return !question || question->isActiveWindow(); }, TestDesktop::patienceMs)
            || !question) {
            ADD_FAILURE() << "the question takes the keyboard";
            return nullptr;
        }
        return question;
    }

    // The user has turned to the application, then back to typing in the other program, when a
    // device asks from an address of its own: its question may take the keyboard.
    std::unique_ptr<Waiting> askedWhileTypingElsewhere() {
        clickIntoTheWindow();
        EXPECT_TRUE(other.takeKeyboard());
        return std::make_unique<Waiting>(QStringLiteral("127.0.0.%1").arg(20 + m_devices++),
            link->port(), QJsonObject{{"type", "pairRequest"}, {"device", "Obcy"}});
    }

    // The user clicks into the main window, away from any question.
    void clickIntoTheWindow() {
        ASSERT_TRUE(Xdotool::click(window.mapToGlobal(QPoint(40, window.height() - 40))));
    }

    // The question about the phone asking, once shown.
    PairingQuestion* questionShown() {
        if (!QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, 20000)) {
            ADD_FAILURE() << "no question";
            return nullptr;
        }
        return shownQuestion();
    }

    // The user's phone asks: a click on "Zezwól" lets it in.
    void expectAClickOnZezwolLetsThePhoneIn() {
        Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
            {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
        const QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        // With the keyboard or without it.
        ASSERT_TRUE(takesAClick(question));
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.answered(), 20000);
        EXPECT_EQ(phone.reply().value("ok"), true);
        EXPECT_EQ(phone.reply().value("code"), kCode);
    }

    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    QMainWindow window;
    TypingWindow other{QRect(40, 60, 460, 300)};

private:
    int m_devices = 0;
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
    expectAClickOnZezwolLetsThePhoneIn();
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
    int device = 0;
    for (const auto& shortcut : shortcuts) {
        SCOPED_TRACE(std::string(shortcut.keys) + " in " + shortcut.language + " after "
            + std::to_string(shortcut.after.count()) + " ms");
        const InterfaceLanguage language(shortcut.language);
        ASSERT_TRUE(other.takeKeyboard());
        Waiting asking(QStringLiteral("127.0.0.%1").arg(20 + device++), link->port(),
            {{"type", "pairRequest"}, {"device", "Obcy"}});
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
        settleEvents();
        if (!question) {
            ASSERT_EVENTUALLY(asking.answered(), 20000);
            ADD_FAILURE()
                << "answered: "
                << QJsonDocument(asking.reply()).toJson(QJsonDocument::Compact).toStdString();
            continue;
        }
        ASSERT_TRUE(Xdotool::click(centreOf(*question->refuseButton())));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }

    ASSERT_TRUE(other.takeKeyboard());
    expectAClickOnZezwolLetsThePhoneIn();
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
        Waiting asking(QStringLiteral("127.0.0.20"), link->port(), {{"type", "pairRequest"}});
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
    // Answered from the keyboard, the question took it without the user turning here.
    clickIntoTheWindow();
    {
        SCOPED_TRACE("the mouse button held down");
        Waiting first(QStringLiteral("127.0.0.21"), link->port(), {{"type", "pairRequest"}});
        QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(question));
        const auto allowAt = centreOf(*question->allowButton());
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(first.answered(), 20000);

        ASSERT_TRUE(Xdotool::moveTo(allowAt));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mousedown"), QStringLiteral("1")}));
        Waiting asking(QStringLiteral("127.0.0.22"), link->port(), {{"type", "pairRequest"}});
        question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(question));
        // Where the manager put the last one.
        ASSERT_EVENTUALLY(centreOf(*question->allowButton()) == allowAt, 20000);
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    expectAClickOnZezwolLetsThePhoneIn();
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

// The questions shown, and the letters of a person typing for another program that reach the
// application instead.
class WhatTheApplicationSees : public QObject {
public:
    WhatTheApplicationSees() { qApp->installEventFilter(this); }
    ~WhatTheApplicationSees() override { qApp->removeEventFilter(this); }
    int letters = 0;
    int questions = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key counted once, where it arrives first.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto key = static_cast<QKeyEvent*>(event)->key();
            letters += key >= Qt::Key_A && key <= Qt::Key_Z;
        } else if (event->type() == QEvent::Show && qobject_cast<PairingQuestion*>(watched)) {
            ++questions;
        }
        return false;
    }
};

// A person types two hundred letters for another program at ten a second, turning back to it every
// two seconds, while devices ask to pair and leave: none, one, one address every half second, a
// hundred new addresses a second. The devices take the keyboard from the other program at most
// once in each row (the user clicks into the application before each); later questions show
// without it, and the typing goes on in the other program. The user's phone then shows its
// question and pairs with a click.
TEST_P(AskedWhileTyping, DevicesThatAskAndLeaveTakeTheKeyboardFromAnotherProgramAtMostOnce) {
    using namespace std::chrono_literals;
    using From = AskingAndLeaving::From;
    struct Row {
        const char* name;
        std::function<std::unique_ptr<AskingAndLeaving>(quint16)> devices;
    };
    const Row rows[] = {
        {"no device", {}},
        {"one request, held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 3s, 200ms, From::oneAddress, 1);
            }},
        {"one address asking every 0.5 s, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 500ms, 200ms, From::oneAddress, 36);
            }},
        {"100 new addresses a second, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(
                    port, 10ms, 200ms, From::newAddresses, 1800);
            }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        clickIntoTheWindow();
        ASSERT_TRUE(other.takeKeyboard());
        const int lettersBefore = other.letters();
        const int lostBefore = other.keyboardLost();
        WhatTheApplicationSees seen;
        {
            LetterTypist typist(other.id());
            const auto devices = row.devices ? row.devices(link->port()) : nullptr;
            ASSERT_TRUE(typist.done());
            ASSERT_EVENTUALLY(!devices || devices->finished(), TestDesktop::patienceMs);
        }
        // Every device has gone, and every letter has reached the other program or this one.
        ASSERT_EVENTUALLY(
            link->openConnections() == 0 && !shownQuestion(), TestDesktop::patienceMs);
        ASSERT_TRUE(other.takeKeyboard());
        const int returns = other.returns();
        ASSERT_TRUE(Xdotool::key("Return"));
        ASSERT_EVENTUALLY(other.returns() > returns, TestDesktop::patienceMs);
        const int letters = other.letters() - lettersBefore;
        const int lost = other.keyboardLost() - lostBefore;
        std::printf("[ measured ] %s, %s: %d questions, %d of %d letters (%d here), the keyboard "
                    "taken %d times\n",
            GetParam() ? "managed" : "bare", row.name, seen.questions, letters,
            LetterTypist::letters, seen.letters, lost);
        EXPECT_EQ(seen.questions > 0, bool(row.devices));
        EXPECT_LE(lost, row.devices ? 1 : 0);
        EXPECT_GE(letters, 195);
    }
    ASSERT_TRUE(other.takeKeyboard());
    expectAClickOnZezwolLetsThePhoneIn();
}

// A question that took the keyboard from another program gives it back when its device leaves,
// when nobody answers it, and when the user refuses with Escape; once the user has clicked into
// it, it keeps it.
TEST_P(AskedWhileTyping, AQuestionGivesTheKeyboardBackUnlessTheUserTurnedToIt) {
    struct Case {
        const char* name;
        std::function<void(PairingQuestion&, Waiting&)> end;
        bool givenBack;
    };
    const Case cases[] = {
        {"the device leaves", [](PairingQuestion&, Waiting& asking) { asking.socket->abort(); },
            true},
        {"Escape refuses",
            [](PairingQuestion& question, Waiting&) {
                ASSERT_TRUE(becomesAnswerable(&question));
                ASSERT_TRUE(Xdotool::key("Escape"));
            },
            true},
        {"the user clicks into the question, then the device leaves",
            [](PairingQuestion& question, Waiting& asking) {
                ASSERT_TRUE(Xdotool::click(question.questionLabel()->mapToGlobal(
                    question.questionLabel()->rect().center())));
                asking.socket->abort();
            },
            false},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const auto asking = askedWhileTypingElsewhere();
        const QPointer<PairingQuestion> question = questionWithTheKeyboard();
        ASSERT_TRUE(question);
        each.end(*question, *asking);
        ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
        if (each.givenBack) {
            EXPECT_EVENTUALLY(Xdotool::focusedWindow() == other.id(), TestDesktop::patienceMs);
        } else {
            EXPECT_EVENTUALLY(QApplication::activeWindow() == &window, TestDesktop::patienceMs);
            EXPECT_NE(Xdotool::focusedWindow(), other.id());
        }
    }
    {
        SCOPED_TRACE("nobody answers");
        link->setPairingTimeout(std::chrono::milliseconds(500));
        const auto asking = askedWhileTypingElsewhere();
        ASSERT_EVENTUALLY(asking->answered(), TestDesktop::patienceMs);
        EXPECT_EQ(asking->reply().value("ok"), false);
        ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
        EXPECT_EVENTUALLY(Xdotool::focusedWindow() == other.id(), TestDesktop::patienceMs);
    }
}

// Once a question has taken the keyboard and given it back, the next one shows in front of the
// program the user types in, over its window, without taking the keyboard; a click on "Zezwól"
// lets the user's phone in all the same.
TEST_P(AskedWhileTyping, ALaterQuestionShowsInFrontWithoutTheKeyboard) {
    // The other program's window lies over the main window, where questions come.
    ASSERT_TRUE(Xdotool::run({QStringLiteral("windowmove"), QString::number(other.id()),
        QStringLiteral("800"), QStringLiteral("350")}));
    ASSERT_TRUE(other.takeKeyboard());
    {
        Waiting leaving(QStringLiteral("127.0.0.20"), link->port(),
            {{"type", "pairRequest"}, {"device", "Obcy"}});
        const QPointer<PairingQuestion> question = questionWithTheKeyboard();
        ASSERT_TRUE(question);
        leaving.socket->abort();
        ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
        ASSERT_EVENTUALLY(Xdotool::focusedWindow() == other.id(), TestDesktop::patienceMs);
    }
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
        {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
    const QPointer<PairingQuestion> question = questionShown();
    ASSERT_TRUE(question);
    ASSERT_TRUE(takesAClick(question));
    EXPECT_FALSE(question->isActiveWindow());
    EXPECT_EQ(Xdotool::focusedWindow(), other.id());
    // The screen shows the question where it lies over the other window.
    const QPoint inside(question->width() - 8, question->height() - 8);
    const auto onScreen = question->mapToGlobal(inside);
    ASSERT_TRUE(QRect(800, 350, 460, 300).contains(onScreen));
    EXPECT_EVENTUALLY(
        X11Windows::grab(0).pixelColor(onScreen) == question->grab().toImage().pixelColor(inside),
        TestDesktop::patienceMs);
    ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
    ASSERT_EVENTUALLY(phone.answered(), 20000);
    EXPECT_EQ(phone.reply().value("ok"), true);
}

// The window manager's close (Alt+F4, or "Close" in the window's menu) is typed as easily for
// another program as Escape: within the question's first second with the keyboard it answers
// nothing, and the device is asked about still; after that it refuses.
TEST_P(AskedWhileTyping, TheManagersCloseAnswersOnlyAsEscapeDoes) {
    if (!GetParam())
        GTEST_SKIP() << "only a window manager closes a window from its keys or menu";
    struct Close {
        const char* name;
        QStringList keys; // as xdotool names them
    };
    const Close closes[] = {
        {"Alt+F4", {QStringLiteral("alt+F4")}},
        {"the window menu's Close", {QStringLiteral("alt+space"), QStringLiteral("c")}},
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
            ASSERT_TRUE(Xdotool::run(
                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                + close.keys));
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
            ASSERT_TRUE(Xdotool::run(
                QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")}
                + close.keys));
            ASSERT_EVENTUALLY(asking->answered(), TestDesktop::patienceMs);
            EXPECT_EQ(asking->reply().value("ok"), false) << "refused after the first second";
        }
        EXPECT_TRUE(closedEarly) << "no close arrived within the first second";
    }
    expectAClickOnZezwolLetsThePhoneIn();
}

INSTANTIATE_TEST_SUITE_P(, AskedWhileTyping, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithAWindowManager" : "WithoutAWindowManager"; });

} // namespace
