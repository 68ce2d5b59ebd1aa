#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "appstate/views/project_form.h"
#include "asked_while_typing.h"
#include "look/name_prompt.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/project_settings_sheet.h"
#include "mainwindow/sidebar_view.h"
#include "processing/account.h"

namespace {

using namespace std::chrono_literals;
using From = AskingAndLeaving::From;
using PhoneClient::Waiting;

// The application's main window over the phone link, the user working in it while devices ask;
// with or without a window manager.
class WorkingInTheApplication : public OnTheDesktop {
protected:
    void SetUp() override {
        OnTheDesktop::SetUp();
        if (HasFatalFailure())
            return;
        window = std::make_unique<MainWindow>(*state, account);
        new PairingPrompt(*link, *state, window.get());
        window->setGeometry(200, 100, 1100, 720);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get(), TestDesktop::patienceMs));
        // The user has just opened the application and works in it.
        ASSERT_TRUE(Xdotool::click(window->mapToGlobal(QPoint(window->width() - 60, 40))));
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), TestDesktop::patienceMs));
    }

    // The sheet or prompt that opened, once keys reach it.
    template <typename Sheet> Sheet* sheetWithTheKeyboard() {
        QPointer<Sheet> sheet;
        const bool shown = QTest::qWaitFor(
            [&] {
                sheet = qobject_cast<Sheet*>(QApplication::activeModalWidget());
                return sheet && sheet->isActiveWindow();
            },
            TestDesktop::patienceMs);
        return shown ? sheet.data() : nullptr;
    }

    // Types the text and the keys into whatever has the keyboard, ten letters a second.
    static bool type(const QString& text, const QStringList& keys = {}) {
        return Xdotool::run(
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("200"), text})
            && (keys.isEmpty() || Xdotool::run(QStringList{QStringLiteral("key")} + keys));
    }

    // The user's phone asks while the user works here: its question shows in front of the
    // application's windows without the keyboard, and a click on "Zezwól" lets it in.
    void expectThePhoneAnsweredByAClick(QLineEdit& keepsTheKeyboard) {
        Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
            {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
        const QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(takesAClick(question));
        EXPECT_TRUE(showsInFront(question));
        EXPECT_FALSE(question->isActiveWindow());
        const auto before = keepsTheKeyboard.text();
        ASSERT_TRUE(type(QStringLiteral("xyz")));
        // Where the cursor is.
        EXPECT_EVENTUALLY(keepsTheKeyboard.text().size() == before.size() + 3
                && keepsTheKeyboard.text().contains(u"xyz"),
            TestDesktop::patienceMs);
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
        EXPECT_EQ(phone.reply().value("ok"), true);
    }

    static PairingQuestion* questionShown() {
        return QTest::qWaitFor([] { return shownQuestion() != nullptr; }, TestDesktop::patienceMs)
            ? shownQuestion()
            : nullptr;
    }

    Account account;
    std::unique_ptr<MainWindow> window;
};

// A device holds its request open for three seconds while the user names a new topic in its
// sheet, or renames one and confirms with Return: every letter, and the Return, reach the sheet,
// and one Return saves the whole name. The user's phone asking meanwhile is answered with a click.
TEST_P(WorkingInTheApplication, EveryLetterTypedIntoASheetReachesIt) {
    {
        SCOPED_TRACE("the new topic's sheet");
        state->addProject(window.get());
        auto* sheet = sheetWithTheKeyboard<ProjectSettingsSheet>();
        ASSERT_TRUE(sheet);
        auto* field = sheet->findChild<ProjectForm*>()->nameField();
        Waiting asking(QStringLiteral("127.0.0.20"), link->port(),
            {{"type", "pairRequest"}, {"device", "Obcy"}});
        QTimer::singleShot(3s, asking.socket.get(), [&] { asking.socket->abort(); });
        ASSERT_TRUE(questionShown());
        ASSERT_TRUE(type(QStringLiteral("Jezioro Wigry")));
        EXPECT_EVENTUALLY(field->text() == u"Jezioro Wigry", TestDesktop::patienceMs);
        ASSERT_EVENTUALLY(!shownQuestion(), TestDesktop::patienceMs);
        EXPECT_TRUE(sheet->isActiveWindow());
        expectThePhoneAnsweredByAClick(*field);
        sheet->reject();
    }
    {
        SCOPED_TRACE("the topic's rename sheet, confirmed with Return");
        auto* menu = window->sidebar()->placeMenu(Nav::project(QStringLiteral("alfa")));
        ASSERT_TRUE(menu);
        for (auto* action : menu->actions()) {
            if (action->text() == u"Zmień nazwę…")
                action->trigger();
        }
        auto* sheet = sheetWithTheKeyboard<NamePrompt>();
        ASSERT_TRUE(sheet);
        sheet->field()->selectAll();
        Waiting asking(QStringLiteral("127.0.0.21"), link->port(),
            {{"type", "pairRequest"}, {"device", "Obcy"}});
        QTimer::singleShot(3s, asking.socket.get(), [&] { asking.socket->abort(); });
        ASSERT_TRUE(questionShown());
        ASSERT_TRUE(type(QStringLiteral("Varda Dwa"), {QStringLiteral("Return")}));
        EXPECT_EVENTUALLY(state->project(QStringLiteral("alfa"))
                && state->project(QStringLiteral("alfa"))->name == u"Varda Dwa",
            TestDesktop::patienceMs);
    }
}

// A person types a hundred letters into the search field, clicking into it every two seconds,
// while devices ask: once, one address every half second, a hundred new addresses a second. Every
// letter reaches the field, none a question, and the keyboard never leaves the application.
TEST_P(WorkingInTheApplication, EveryLetterTypedIntoTheSearchReachesIt) {
    struct Row {
        const char* name;
        std::function<std::unique_ptr<AskingAndLeaving>(quint16)> devices;
    };
    const Row rows[] = {
        {"one request, held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 3s, 200ms, From::oneAddress, 1);
            }},
        {"one address asking every 0.5 s, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 500ms, 200ms, From::oneAddress);
            }},
        {"100 new addresses a second, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 10ms, 200ms, From::newAddresses);
            }},
    };
    QLineEdit* field = nullptr;
    for (auto* search : window->findChildren<LocalSearch*>()) {
        if (search->isVisible())
            field = search->field();
    }
    ASSERT_TRUE(field) << "Home shows the search";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        field->clear();
        WhatTheApplicationSees seen;
        {
            LetterTypist typist(centreOf(*field), 100);
            const auto devices = row.devices(link->port());
            ASSERT_TRUE(typist.done());
        }
        ASSERT_EVENTUALLY(
            link->openConnections() == 0 && !shownQuestion(), TestDesktop::patienceMs);
        std::printf("[ measured ] %s, %s: %d questions, %d of 100 letters in the search\n",
            GetParam() ? "managed" : "bare", row.name, seen.questions, int(field->text().size()));
        EXPECT_GT(seen.questions, 0);
        // A click puts the cursor where it lands: the letters, in any order.
        auto letters = field->text();
        std::sort(letters.begin(), letters.end());
        auto typed = QString(QStringLiteral("abcdefghijklmnopqrst")).repeated(5);
        std::sort(typed.begin(), typed.end());
        EXPECT_EQ(letters, typed);
        EXPECT_TRUE(field->window()->isActiveWindow());
    }
    expectThePhoneAnsweredByAClick(*field);
}

INSTANTIATE_TEST_SUITE_P(, WorkingInTheApplication, ::testing::Bool(), managedOrBare);

} // namespace
