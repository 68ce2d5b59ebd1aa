#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScreen>

#include "look/keyboard_hand_back.h"
#include "look/window_placement.h"
#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "shown_question.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

using PhoneClient::Waiting;

// Another program's window, in a process of its own, that counts the Returns reaching it.
class TypingWindow {
public:
    explicit TypingWindow(const QRect& geometry) {
        QObject::connect(&m_process, &QProcess::readyReadStandardOutput, [this] {
            while (m_process.canReadLine()) {
                const auto line = m_process.readLine().trimmed();
                if (line == "return")
                    ++m_returns;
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
    int returns() const { return m_returns; }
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
        QObject::connect(state.get(), &AppState::activationRequested, &window,
            [this] { WindowPlacement::bringForward(window); });
        new PairingPrompt(*link, &window);
        window.setGeometry(560, 200, 900, 600);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        ASSERT_TRUE(other.shown());
    }

    // The question about the phone asking, once shown.
    PairingQuestion* questionShown() {
        if (!QTest::qWaitFor([&] { return shownQuestion(window) != nullptr; }, 20000)) {
            ADD_FAILURE() << "no question";
            return nullptr;
        }
        return shownQuestion(window);
    }

    // The user's phone asks: a click on "Zezwól" lets it in.
    void expectAClickOnZezwolLetsThePhoneIn() {
        Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
            {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
        auto* question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(*question));
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.answered(), 20000);
        EXPECT_EQ(phone.reply().value("ok"), true);
        EXPECT_EQ(phone.reply().value("code"), kCode);
    }

    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    QMainWindow window;
    TypingWindow other{QRect(40, 60, 460, 300)};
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
// second to five after a device's question took the keyboard from it, in either language: none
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
        const QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        QElapsedTimer shown;
        shown.start();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return !question
                    || (question->isActiveWindow() && shown.elapsed() >= shortcut.after.count());
            },
            30000 + shortcut.after.count()))
            << "the question takes the keyboard";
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
        auto* question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(*question));
        keys.repeats = 0;
        EXPECT_EVENTUALLY(keys.repeats >= 3, 20000);
        ASSERT_TRUE(Xdotool::run({QStringLiteral("keyup"), QStringLiteral("alt+z")}));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    {
        SCOPED_TRACE("the mouse button held down");
        Waiting first(QStringLiteral("127.0.0.21"), link->port(), {{"type", "pairRequest"}});
        auto* question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(*question));
        const auto allowAt = centreOf(*question->allowButton());
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(first.answered(), 20000);

        ASSERT_TRUE(Xdotool::moveTo(allowAt));
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mousedown"), QStringLiteral("1")}));
        Waiting asking(QStringLiteral("127.0.0.22"), link->port(), {{"type", "pairRequest"}});
        question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(becomesAnswerable(*question));
        // Where the manager put the last one.
        ASSERT_EVENTUALLY(centreOf(*question->allowButton()) == allowAt, 20000);
        ASSERT_TRUE(Xdotool::run({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_EVENTUALLY(asking.answered(), 20000);
        EXPECT_EQ(asking.reply().value("ok"), false);
    }
    expectAClickOnZezwolLetsThePhoneIn();
}

INSTANTIATE_TEST_SUITE_P(, AskedWhileTyping, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithAWindowManager" : "WithoutAWindowManager"; });

} // namespace
