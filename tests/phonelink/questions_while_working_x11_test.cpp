#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <QComboBox>
#include <QSignalSpy>
#include <QTabWidget>

#include "app/views/general_settings.h"
#include "app/views/settings_window.h"
#include "appstate/sidebar_model.h"
#include "appstate/views/project_form.h"
#include "asked_while_typing.h"
#include "itempage/assign_card.h"
#include "itempage/item_page.h"
#include "look/name_prompt.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/project_settings_sheet.h"
#include "mainwindow/sidebar_tree.h"
#include "mainwindow/sidebar_view.h"
#include "processing/account.h"
#include "support/library_fixture.h"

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
        prompt = new PairingPrompt(*link, *state, window.get());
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
    PairingPrompt* prompt = nullptr;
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
        // Home lays out its own sections again in place of the hits: the field moves.
        settleEvents();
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

// A device keeps its request open while the user works in the application: its question shows in
// front of the application's windows without the keyboard and stays there, in the stacking order
// the screen shows, through every click into them: into the main window that is already active,
// into the settings window, and back. "Zezwól", clicked once it has been on screen for a second,
// lets the device in.
TEST_P(
    WorkingInTheApplication, AQuestionStaysInFrontOfTheApplicationsWindowsWhateverTheUserClicks) {
    const QPointer<SettingsWindow> settings = SettingsWindow::open(*state, account);
    ASSERT_TRUE(settings);
    ASSERT_TRUE(TestDesktop::hasTheKeyboard(*settings));
    Waiting phone(QStringLiteral("127.0.0.60"), link->port(),
        {{"type", "pairRequest"}, {"device", "Telefon Ali"}});
    const QPointer<PairingQuestion> question = questionShown();
    ASSERT_TRUE(question);
    ASSERT_TRUE(takesAClick(question));
    // The settings lie over the question's place; the user clicks into the parts of each window
    // the question leaves free.
    settings->move(question->geometry().center() - QPoint(settings->width() / 2, 40));
    ASSERT_EVENTUALLY(
        settings->geometry().contains(question->geometry().center()), TestDesktop::patienceMs);
    const auto awayFromTheQuestion = [&](QWidget& in) {
        const auto area = in.geometry();
        const auto avoid = question->frameGeometry().marginsAdded(QMargins(20, 20, 20, 20));
        for (const QPoint point :
            {area.bottomLeft() + QPoint(30, -30), area.bottomRight() + QPoint(-30, -30),
                area.topLeft() + QPoint(30, 60), area.topRight() + QPoint(-30, 60)}) {
            if (!avoid.contains(point))
                return point;
        }
        ADD_FAILURE() << "no place to click beside the question";
        return area.center();
    };
    struct Click {
        const char* into;
        QWidget* window;
    };
    const Click clicks[] = {
        {"the main window", window.get()},
        {"the main window again", window.get()},
        {"the settings window", settings.data()},
        {"the settings window again", settings.data()},
        {"the main window, from the settings", window.get()},
        {"the main window once more", window.get()},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.into);
        ASSERT_TRUE(Xdotool::click(awayFromTheQuestion(*click.window)));
        ASSERT_EVENTUALLY(click.window->isActiveWindow(), TestDesktop::patienceMs);
        ASSERT_TRUE(settled(*window));
        ASSERT_TRUE(question);
        EXPECT_TRUE(TestDesktop::stackedAbove(quint32(question->winId()), quint32(window->winId())))
            << "over the main window";
        EXPECT_TRUE(
            TestDesktop::stackedAbove(quint32(question->winId()), quint32(settings->winId())))
            << "over the settings";
    }
    ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
    ASSERT_EVENTUALLY(phone.answered(), TestDesktop::patienceMs);
    EXPECT_EQ(phone.reply().value("ok"), true);
    delete settings;
}

// Whether the popup is shown and has the keyboard: it was not closed.
bool stillOpen(const QPointer<QWidget>& popup) {
    return popup && popup->isVisible() && QApplication::activePopupWidget() == popup;
}

// The user opens a menu or a list of the application while devices ask: a device keeping its
// request open (its question there before the menu opens, and leaving while it is open), one
// address asking every half second, a hundred new addresses a second. Questions come and go in
// front of the application's windows and the menu or list stays open; a click on the sidebar
// menu's "Zmień nazwę…" then opens the rename sheet.
TEST_P(WorkingInTheApplication, MenusAndListsStayOpenWhileQuestionsComeAndGo) {
    struct Popup {
        const char* name;
        std::function<QPointer<QWidget>()> open;
    };
    QPointer<SettingsWindow> settings;
    // Clicks follow each other a few pixels apart: two at one place in quick succession would
    // make a double click.
    int clicks = 0;
    const auto nextPlaceIn
        = [&](const QRect& area) { return area.center() + QPoint((clicks++ % 2) * 20 - 10, 0); };
    const auto rightClickOnTheTopic = [&]() -> QPointer<QWidget> {
        auto& tree = window->sidebar()->tree();
        const auto index = window->sidebar()->model().indexOf(QStringLiteral("p:alfa"));
        const auto row = tree.visualRect(index);
        if (!Xdotool::click(tree.viewport()->mapToGlobal(nextPlaceIn(row)), "3")
            || !QTest::qWaitFor(
                [&] { return window->sidebar()->shownMenu(); }, TestDesktop::patienceMs))
            return nullptr;
        return window->sidebar()->shownMenu();
    };
    const auto clickOnTheLanguageList = [&]() -> QPointer<QWidget> {
        if (!settings) {
            settings = SettingsWindow::open(*state, account);
            settings->tabs()->setCurrentIndex(1);
            if (!TestDesktop::hasTheKeyboard(*settings))
                return nullptr;
        }
        auto* list
            = qobject_cast<GeneralSettings*>(settings->tabs()->currentWidget())->languagePicker();
        if (!Xdotool::click(list->mapToGlobal(nextPlaceIn(list->rect())))
            || !QTest::qWaitFor([&] { return list->view()->isVisible(); }, TestDesktop::patienceMs))
            return nullptr;
        return QApplication::activePopupWidget();
    };
    const auto openTheAssignmentPicker = [&]() -> QPointer<QWidget> {
        LibraryFixture::writeItem(QStringLiteral("w-inbox"), QStringLiteral("_inbox"));
        state->reloadSessions();
        state->setNav(Nav::item(QStringLiteral("w-inbox")));
        QPointer<AssignCard> card;
        if (!QTest::qWaitFor(
                [&] {
                    for (auto* page : window->findChildren<ItemPage*>()) {
                        if (page->isVisible())
                            card = page->assignCard();
                    }
                    return card && card->isVisible();
                },
                TestDesktop::patienceMs))
            return nullptr;
        card->openPicker();
        return QTest::qWaitFor(
                   [&] { return QApplication::activePopupWidget(); }, TestDesktop::patienceMs)
            ? QApplication::activePopupWidget()
            : nullptr;
    };
    const Popup popups[] = {
        {"the sidebar's menu of a topic", rightClickOnTheTopic},
        {"the settings' interface language list", clickOnTheLanguageList},
        {"the assignment card's picker", openTheAssignmentPicker},
    };
    struct Pace {
        const char* name;
        std::function<std::unique_ptr<AskingAndLeaving>(quint16)> devices;
        int questions; // asked and withdrawn while the popup is open
    };
    const Pace paces[] = {
        {"a device keeping its request open", {}, 1},
        {"one address asking every 0.5 s, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 500ms, 200ms, From::oneAddress);
            },
            4},
        {"100 new addresses a second, each request held 0.2 s",
            [](quint16 port) {
                return std::make_unique<AskingAndLeaving>(port, 10ms, 200ms, From::newAddresses);
            },
            20},
    };
    for (const auto& popup : popups) {
        for (const auto& pace : paces) {
            SCOPED_TRACE(std::string(popup.name) + ", " + pace.name);
            std::unique_ptr<Waiting> keeping;
            if (!pace.devices) {
                keeping = std::make_unique<Waiting>(QStringLiteral("127.0.0.40"), link->port(),
                    QJsonObject{{"type", "pairRequest"}, {"device", "Uparty"}});
                ASSERT_TRUE(questionShown());
            }
            const auto shown = popup.open();
            ASSERT_TRUE(shown) << "opened";
            QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
            {
                const auto devices = pace.devices ? pace.devices(link->port()) : nullptr;
                if (keeping)
                    keeping->socket->abort();
                ASSERT_EVENTUALLY(withdrawn.size() >= pace.questions, TestDesktop::patienceMs);
            }
            ASSERT_EVENTUALLY(
                link->openConnections() == 0 && !prompt->question(), TestDesktop::patienceMs);
            settleEvents();
            EXPECT_TRUE(stillOpen(shown)) << "open after " << withdrawn.size() << " questions";
            ASSERT_TRUE(Xdotool::key("Escape"));
            ASSERT_EVENTUALLY(!QApplication::activePopupWidget(), TestDesktop::patienceMs);
        }
    }
    SCOPED_TRACE("a click on an entry of the menu");
    delete settings;
    const auto menu = rightClickOnTheTopic();
    ASSERT_TRUE(menu);
    {
        AskingAndLeaving devices(link->port(), 10ms, 200ms, From::newAddresses);
        QSignalSpy withdrawn(link.get(), &PhoneLink::pairingWithdrawn);
        ASSERT_EVENTUALLY(withdrawn.size() >= 5, TestDesktop::patienceMs);
        QAction* rename = nullptr;
        for (auto* action : qobject_cast<QMenu*>(menu.data())->actions()) {
            if (action->text() == u"Zmień nazwę…")
                rename = action;
        }
        ASSERT_TRUE(rename);
        // The user's phone asks meanwhile, again 2 s after each busy answer: its question waits
        // for the menu.
        PhoneClient::AskingAgain phone(
            QStringLiteral("127.0.0.60"), link->port(), 2s, QStringLiteral("Telefon Ali"));
        ASSERT_EVENTUALLY(prompt->question()
                && prompt->question()->questionLabel()->text().contains(u"Telefon Ali"),
            TestDesktop::patienceMs);
        ASSERT_TRUE(stillOpen(menu));
        ASSERT_TRUE(Xdotool::click(
            menu->mapToGlobal(qobject_cast<QMenu*>(menu.data())->actionGeometry(rename).center())));
        EXPECT_EVENTUALLY(window->sidebar()->renameSheet(), TestDesktop::patienceMs);
        devices.stop();
        SCOPED_TRACE("the question shows once the menu has closed");
        const QPointer<PairingQuestion> question = questionShown();
        ASSERT_TRUE(question);
        ASSERT_TRUE(takesAClick(question));
        const auto repliesBefore = phone.replies().size();
        ASSERT_TRUE(Xdotool::click(centreOf(*question->allowButton())));
        ASSERT_EVENTUALLY(phone.replies().size() > repliesBefore, TestDesktop::patienceMs);
        EXPECT_EQ(phone.replies().last().value("ok"), true);
    }
}

INSTANTIATE_TEST_SUITE_P(, WorkingInTheApplication, ::testing::Bool(), managedOrBare);

} // namespace
