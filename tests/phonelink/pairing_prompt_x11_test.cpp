#include <gtest/gtest.h>

#include <optional>

#include <QApplication>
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

// The key presses that reach a question about a phone while it takes an answer.
class KeysAtTheQuestion : public QObject {
public:
    KeysAtTheQuestion() { qApp->installEventFilter(this); }
    ~KeysAtTheQuestion() override { qApp->removeEventFilter(this); }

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
        if (question->allowButton()->isEnabled() && question->takesKeys()) {
            returns += key.key() == Qt::Key_Return;
            repeats += key.isAutoRepeat();
        }
        return false;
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
                   << QJsonDocument(asking.reply()).toJson().toStdString();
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

// A key or mouse button already down as the question opens answers nothing, however long it is
// held: Alt+Z repeating, or the button pressed where "Zezwól" then appears. Alt+Z pressed anew
// lets the phone in.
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
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(), {{"type", "pairRequest"}});
    auto* question = questionShown();
    ASSERT_TRUE(question);
    ASSERT_TRUE(becomesAnswerable(*question));
    ASSERT_TRUE(Xdotool::key("alt+z"));
    ASSERT_EVENTUALLY(phone.answered(), 20000);
    EXPECT_EQ(phone.reply().value("ok"), true);
}

INSTANTIATE_TEST_SUITE_P(, AskedWhileTyping, ::testing::Bool(),
    [](const auto& info) { return info.param ? "WithAWindowManager" : "WithoutAWindowManager"; });

} // namespace
