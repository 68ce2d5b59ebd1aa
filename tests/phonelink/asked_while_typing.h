#pragma once

// Display tests of the questions about phones: the main window over the phone link, another
// program's window that a person types into, and devices that ask to pair meanwhile.

#include <chrono>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QProcess>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <QWindow>

#include "look/keyboard_hand_back.h"
#include "look/keyboard_loan.h"
#include "phone_client.h"
#include "phone_library.h"
#include "phonelink/views/pairing_prompt.h"
#include "platform/x11_windows.h"
#include "shown_question.h"
#include "support/eventually.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

// Another program's window, in a process of its own, that counts the Returns and letters reaching
// it and tells where the keyboard went each time it left.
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
                else if (line.startsWith("focus out "))
                    m_keyboardWentTo.append(line.mid(10).toUInt());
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
        return QTest::qWaitFor([&] { return m_id.has_value(); }, TestDesktop::patienceMs);
    }
    quint32 id() const { return m_id.value_or(0); }
    int returns() const { return m_returns; }
    int letters() const { return m_letters; }
    // Where the keyboard went each time it left (0: no window), as the window saw it go.
    const QList<quint32>& keyboardWentTo() const { return m_keyboardWentTo; }
    // The user brings it in front of the other windows and gives it the keyboard: true once it is
    // there.
    bool comeForward() {
        return Xdotool::run({QStringLiteral("windowraise"), QString::number(*m_id)})
            && takeKeyboard();
    }
    // The user gives it the keyboard: true once it is there.
    bool takeKeyboard() {
        const auto id = QString::number(*m_id);
        return QTest::qWaitFor(
            [&] {
                Xdotool::run({QStringLiteral("windowfocus"), id});
                return QTest::qWaitFor([&] { return Xdotool::focusedWindow() == *m_id; }, 300);
            },
            TestDesktop::patienceMs);
    }
    // The user types on there: true once a Return more has arrived.
    bool receivesTyping() {
        const auto before = m_returns;
        return QTest::qWaitFor([&] { return m_returns > before; }, TestDesktop::patienceMs);
    }

private:
    QProcess m_process;
    std::optional<quint32> m_id;
    int m_returns = 0;
    int m_letters = 0;
    QList<quint32> m_keyboardWentTo;
};

// A person typing letters at ten a second into the window under a point of the screen, twenty at
// a time, clicking there before each twenty (every two seconds, as after a glance elsewhere), in a
// process of its own.
class LetterTypist {
public:
    explicit LetterTypist(const QPoint& clickAt, int letters = 200)
        : m_letters(letters) {
        // xdotool waits half the delay after each press and half after each release.
        m_process.start(QStringLiteral("bash"),
            {QStringLiteral("-c"),
                QStringLiteral("for round in $(seq %3); do xdotool mousemove %1 %2 click 1; "
                               "xdotool type --delay 200 abcdefghijklmnopqrst; done")
                    .arg(clickAt.x())
                    .arg(clickAt.y())
                    .arg(letters / 20)});
    }
    ~LetterTypist() {
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // The typing has ended, however busy the machine.
    bool done() {
        return QTest::qWaitFor([&] { return m_process.state() == QProcess::NotRunning; },
                   m_letters * 100 + TestDesktop::patienceMs)
            && m_process.exitCode() == 0;
    }

private:
    QProcess m_process;
    int m_letters;
};

// Devices that ask to pair and leave before anyone answers: every `every`, a request from one
// address or from a new one each time (one no device of the process has asked from), its
// connection closed after `held`; `times` requests, or until stopped.
class AskingAndLeaving {
public:
    enum class From { oneAddress, newAddresses };
    AskingAndLeaving(quint16 port, std::chrono::milliseconds every, std::chrono::milliseconds held,
        From from, int times = std::numeric_limits<int>::max())
        : m_port(port)
        , m_held(held)
        , m_from(from)
        , m_left(times) {
        m_timer.setInterval(every);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { ask(); });
        m_timer.start();
    }
    void stop() { m_timer.stop(); }
    int asked() const { return m_asked; }

private:
    void ask() {
        if (m_left-- <= 0) {
            stop();
            return;
        }
        static int newAddresses = 0;
        const int fresh = m_from == From::newAddresses ? newAddresses++ : 0;
        const auto address = m_from == From::oneAddress
            ? QStringLiteral("127.0.0.30")
            : QStringLiteral("127.1.%1.%2").arg(fresh / 250 % 250).arg(fresh % 250 + 1);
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

// The questions shown, the letters of a person typing that reach the application, and the X
// windows of the application shown meanwhile.
class WhatTheApplicationSees : public QObject {
public:
    WhatTheApplicationSees() {
        for (auto* window : QGuiApplication::allWindows()) {
            if (window->handle())
                windows.insert(quint32(window->winId()));
        }
        qApp->installEventFilter(this);
    }
    ~WhatTheApplicationSees() override { qApp->removeEventFilter(this); }
    int letters = 0;
    int questions = 0;
    QSet<quint32> windows;
    QSet<quint32> questionWindows;

    // Where the keyboard went, for messages: a question, another window of the application, no
    // window, or another program.
    std::string placeOf(quint32 id) const {
        const auto holder = X11Windows::programWindowHolding(id).value_or(0);
        const auto among = [&](const QSet<quint32>& set) {
            return set.contains(id) || set.contains(holder);
        };
        if (id == 0)
            return "no window";
        if (among(questionWindows))
            return "the application (a question)";
        return among(windows) ? "the application" : "another program";
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A key counted once, where it arrives first.
        if (event->type() == QEvent::KeyPress && watched->isWindowType()) {
            const auto key = static_cast<QKeyEvent*>(event)->key();
            letters += key >= Qt::Key_A && key <= Qt::Key_Z;
        } else if (event->type() == QEvent::Show && watched->isWindowType()) {
            windows.insert(quint32(static_cast<QWindow*>(watched)->winId()));
        }
        if (event->type() == QEvent::Show && qobject_cast<PairingQuestion*>(watched)) {
            ++questions;
            questionWindows.insert(quint32(static_cast<QWidget*>(watched)->winId()));
        }
        return false;
    }
};

inline QPoint centreOf(const QWidget& widget) {
    return widget.mapToGlobal(widget.rect().center());
}

// Whether the screen comes to show the question in front, where its corner lies.
inline bool showsInFront(const QPointer<PairingQuestion>& question) {
    return QTest::qWaitFor(
        [&] {
            const QPoint inside(question->width() - 8, question->height() - 8);
            return X11Windows::grab(0).pixelColor(question->mapToGlobal(inside))
                == question->grab().toImage().pixelColor(inside);
        },
        TestDesktop::patienceMs);
}

// The test display, with a window manager or without one, and the phone link.
class OnTheDesktop : public PhoneLibrary, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        PhoneLibrary::SetUp();
        Snapshot::useTheme();
    }

    // Once the window manager, when there is one, has handled every request made of it so far: the
    // keyboard stays where it is now.
    bool settled(const QWidget& window) {
        settleEvents();
        return !manager || manager->caughtUp(quint32(window.winId()));
    }

    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
};

// Whether the X window is one of the application's (or inside one).
inline bool isApplicationWindow(quint32 id) {
    const auto holder = X11Windows::programWindowHolding(id);
    for (auto* window : QGuiApplication::allWindows()) {
        if (window->handle() && (window->winId() == id || window->winId() == holder))
            return true;
    }
    return false;
}

// The main window over the phone link, brought forward when a phone asks as the application
// does, beside another program's window; with or without a window manager.
class AskedWhileTyping : public OnTheDesktop {
protected:
    void SetUp() override {
        OnTheDesktop::SetUp();
        if (HasFatalFailure())
            return;
        // The user has just opened the application.
        KeyboardLoan::shared().userTurnedHere();
        prompt = new PairingPrompt(*link, *state, &window);
        window.setGeometry(kWindowArea);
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
    std::unique_ptr<PhoneClient::Waiting> askedWhileTypingElsewhere() {
        clickIntoTheWindow();
        EXPECT_TRUE(other.takeKeyboard());
        return std::make_unique<PhoneClient::Waiting>(
            QStringLiteral("127.0.1.%1").arg(1 + m_devices++ % 250), link->port(),
            QJsonObject{{"type", "pairRequest"}, {"device", "Obcy"}});
    }

    // The one question that may take the keyboard from the other program came and went: its
    // device left, and the keyboard is back in the other program. Later questions do not take it.
    void theQuestionThatTookTheKeyboardWent() {
        const auto first = askedWhileTypingElsewhere();
        ASSERT_TRUE(questionWithTheKeyboard());
        first->socket->abort();
        ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
        ASSERT_EVENTUALLY(Xdotool::focusedWindow() == other.id(), TestDesktop::patienceMs);
    }

    // The other program's window goes over the middle of the main window, and has the keyboard.
    void otherWindowOverTheMiddle() {
        ASSERT_TRUE(Xdotool::run({QStringLiteral("windowmove"), QString::number(other.id()),
            QString::number(kOverTheMiddle.x()), QString::number(kOverTheMiddle.y())}));
        ASSERT_TRUE(other.takeKeyboard());
    }

    // The user clicks into the main window, away from any question and from the other window.
    void clickIntoTheWindow() {
        ASSERT_TRUE(Xdotool::click(window.mapToGlobal(QPoint(40, window.height() - 40))));
        // Nothing of the click is left to come: a manager handling it late would take the
        // keyboard from the program the user turns to next, as if a question had. The keyboard
        // comes to the main window, or to a question that keeps it from the window it opened over.
        ASSERT_EVENTUALLY(QApplication::activeWindow()
                && isApplicationWindow(Xdotool::focusedWindow().value_or(0)),
            TestDesktop::patienceMs);
        ASSERT_TRUE(settled());
    }

    // The question about the phone asking, once shown.
    static PairingQuestion* questionShown() {
        if (!QTest::qWaitFor([&] { return shownQuestion() != nullptr; }, TestDesktop::patienceMs)) {
            ADD_FAILURE() << "no question";
            return nullptr;
        }
        return shownQuestion();
    }

    // The question about the phone named, once asked (shown, or waiting to be); null when it is
    // not.
    PairingQuestion* questionAbout(const QString& device) const {
        const auto asked = [&] {
            return prompt->question()
                && prompt->question()->questionLabel()->text().contains(device);
        };
        return QTest::qWaitFor(asked, TestDesktop::patienceMs) ? prompt->question() : nullptr;
    }

    // The user's phone asks, and asks again a moment after it is sent away, as phones do when a
    // busy line has no room for them; the user turns to the application, where its question is,
    // and a click on "Zezwól" lets it in.
    void expectTheUserToLetThePhoneIn() {
        PhoneClient::AskingAgain phone(QStringLiteral("127.0.0.60"), link->port(),
            std::chrono::seconds(2), QStringLiteral("Telefon Ali"));
        const QPointer<PairingQuestion> question = questionAbout(QStringLiteral("Telefon Ali"));
        ASSERT_TRUE(question);
        clickIntoTheWindow();
        ASSERT_TRUE(takesAClick(question));
        const auto repliesBefore = phone.replies().size();
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.replies().size() > repliesBefore, TestDesktop::patienceMs);
        EXPECT_EQ(phone.replies().last().value("ok"), true);
        EXPECT_EQ(phone.replies().last().value("code"), kCode);
    }

    bool settled() { return OnTheDesktop::settled(window); }

    static constexpr QRect kWindowArea{560, 200, 900, 600};
    // The other program's window laid over the middle of the main window, where questions show.
    static constexpr QRect kOverTheMiddle{780, 350, 460, 300};
    QMainWindow window;
    PairingPrompt* prompt = nullptr;
    TypingWindow other{QRect(40, 60, 460, 300)};

private:
    int m_devices = 0;
};

inline std::string managedOrBare(const ::testing::TestParamInfo<bool>& info) {
    return info.param ? "WithAWindowManager" : "WithoutAWindowManager";
}
