#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "app/views/error_dialog.h"
#include "app/views/general_settings.h"
#include "app/views/projects_settings.h"
#include "app/views/settings_window.h"
#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "integrations/views/connections_view.h"
#include "library/localization.h"
#include "look/hover_icon_button.h"
#include "look/keyboard_hand_back.h"
#include "look/titled_button.h"
#include "mainwindow/main_window.h"
#include "mainwindow/project_settings_sheet.h"
#include "platform/x11_windows.h"
#include "processing/account.h"
#include "support/dialog_answer.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

// The first button of that title in the widget.
TitledButton* buttonTitled(const QWidget& in, const char* title) {
    for (auto* candidate : in.findChildren<TitledButton*>()) {
        if (candidate->title() == L(QString::fromUtf8(title)))
            return candidate;
    }
    return nullptr;
}

// The settings window opened from a main window with a field, with or without a window manager.
class SettingsOnScreen : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        LibraryFixture::writeDomLibrary();
        state = std::make_unique<AppState>();
        field = new QLineEdit;
        window.setCentralWidget(field);
        window.setGeometry(300, 180, 1000, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestDesktop::patienceMs));
        ASSERT_TRUE(Xdotool::click(*field));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
    }

    void TearDown() override { delete settings; }

    void openSettings() {
        settings = SettingsWindow::open(*state, account);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, TestDesktop::patienceMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == settings; }, TestDesktop::patienceMs))
            << "the window takes the keyboard";
    }

    // The settings window is active, and the X input focus is on it.
    void expectSettingsHaveTheKeyboard() const {
        ASSERT_TRUE(settings) << "the settings are open";
        EXPECT_TRUE(TestDesktop::hasTheKeyboard(*settings))
            << "X input focus: " << Xdotool::focusedWindow().value_or(0);
    }

    // What the user types arrives in the field, wherever the pointer is.
    static void expectTyping(QLineEdit& into) {
        ASSERT_TRUE(Xdotool::moveTo(QPoint(0, 0)));
        into.clear();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("abc")}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return into.text() == QStringLiteral("abc"); }, TestDesktop::patienceMs))
            << "typed: " << into.text().toStdString();
    }

    // The window's frame, once the manager has put it round the window.
    QRect settledFrame(const QWidget& shown) const {
        if (manager) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return shown.frameGeometry() != shown.geometry(); },
                TestDesktop::patienceMs));
        }
        return shown.frameGeometry();
    }

    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    std::unique_ptr<AppState> state;
    Account account;
    QMainWindow window;
    QLineEdit* field = nullptr;
    QPointer<SettingsWindow> settings;
};

TEST_P(SettingsOnScreen, OpensOverTheMainWindowInsideTheScreen) {
    const auto free = QGuiApplication::primaryScreen()->availableGeometry();
    for (const auto& mainAt : {QRect(300, 180, 1000, 640), QRect(0, 700, 600, 250)}) {
        SCOPED_TRACE(TestDesktop::text(mainAt));
        window.setGeometry(mainAt);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return window.geometry() == mainAt; }, TestDesktop::patienceMs));
        openSettings();
        const auto frame = settledFrame(*settings);
        EXPECT_EQ(settings->size(), QSize(760, 560));
        EXPECT_TRUE(free.contains(frame))
            << TestDesktop::text(frame) << " inside " << TestDesktop::text(free);
        QRect centred(QPoint(), frame.size());
        centred.moveCenter(window.frameGeometry().center());
        if (free.contains(centred)) {
            EXPECT_EQ(TestDesktop::text(frame), TestDesktop::text(centred))
                << "centred over the main window";
        } else {
            // Low at the screen's left edge: moved up and right just enough to show whole.
            EXPECT_EQ(frame.left(), free.left());
            EXPECT_EQ(frame.bottom(), free.bottom());
        }
        settings->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs));
    }
}

// Every binding of the platform's close key closes it (Ctrl+W, Ctrl+F4), and so does Escape.
TEST_P(SettingsOnScreen, ClosesWithTheCloseKeysAndEscapeAndTheMainWindowHasTheKeyboardAgain) {
    struct Key {
        QKeySequence sequence;
        const char* pressed;
    };
    const Key keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_W), "ctrl+w"},
        {QKeySequence(Qt::CTRL | Qt::Key_F4), "ctrl+F4"}, {QKeySequence(Qt::Key_Escape), "Escape"}};
    for (const auto& binding : QKeySequence::keyBindings(QKeySequence::Close)) {
        EXPECT_TRUE(
            std::ranges::any_of(keys, [&](const Key& key) { return key.sequence == binding; }))
            << binding.toString().toStdString() << " is pressed below as well";
    }
    for (const auto& key : keys) {
        SCOPED_TRACE(key.pressed);
        openSettings();
        ASSERT_TRUE(Xdotool::key(key.pressed));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs))
            << "closed";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == &window; }, TestDesktop::patienceMs));
        expectTyping(*field);
    }
}

// A field of a settings tab, a button beside it that opens a sheet or a panel over the window
// (clicking the button takes no focus from the field), and how the user answers it.
struct FieldAndOpener {
    const char* name;
    int tab;
    std::function<QLineEdit*(QWidget& page)> field;
    std::function<QWidget*(QWidget& page)> button;
    Answer answer;
};

const auto topicName
    = [](QWidget& page) { return qobject_cast<ProjectsSettings*>(&page)->form()->nameField(); };
const auto transcriptionLanguage = [](QWidget& page) {
    return qobject_cast<GeneralSettings*>(&page)->transcriptionLanguageField();
};
// Emptied, so that every card shows.
const auto connectionsSearch = [](QWidget& page) {
    auto* search = qobject_cast<ConnectionsView*>(&page)->searchField();
    search->clear();
    return search;
};
const auto titled = [](const char* title) {
    return [title](QWidget& page) { return buttonTitled(page, title); };
};
// "Połącz" on the connections page's card of the service.
const auto connectButton = [](const char* service) {
    return [service](QWidget& page) -> QWidget* {
        for (const auto* card : qobject_cast<ConnectionsView*>(&page)->cards()) {
            for (const auto* label : card->findChildren<QLabel*>()) {
                if (label->text() == QString::fromUtf8(service))
                    return buttonTitled(*card, "Połącz");
            }
        }
        return nullptr;
    };
};

const FieldAndOpener fieldsAndOpeners[] = {
    {"the topic's repository picker, Escape", 0, topicName, titled("Wybierz…"),
        Answer::key("Escape")},
    {"the topic's repository picker, a name typed", 0, topicName, titled("Wybierz…"),
        Answer::typedName("projekty-sklep")},
    {"the Figma connect sheet over the connections", 2, connectionsSearch, connectButton("Figma"),
        Answer::key("Escape")},
    {"the Gmail connect sheet over the connections", 2, connectionsSearch, connectButton("Gmail"),
        Answer::key("Escape")},
    {"the speech model's file panel, Escape", 1, transcriptionLanguage, titled("Wybierz…"),
        Answer::key("Escape")},
    {"the speech model's file panel, a name typed", 1, transcriptionLanguage, titled("Wybierz…"),
        Answer::typedName("ggml-base.bin")},
    {"the speech model's file panel, a double-click", 1, transcriptionLanguage, titled("Wybierz…"),
        Answer::doubleClicked("ggml-base.bin")},
};

TEST_P(SettingsOnScreen, TheFieldWithTheFocusHasItAgainOnceASheetOrPanelOverTheWindowCloses) {
    // What the panels offer: a name typed is confirmed from its completion list.
    ASSERT_TRUE(QDir(TestHome::path()).mkpath(QStringLiteral("projekty-sklep")));
    TestHome::writeFile(QStringLiteral("whisper-models/ggml-base.bin"), "model");
    state->setNav(Nav::project(LibraryFixture::kDom));
    openSettings();
    for (const auto& opened : fieldsAndOpeners) {
        SCOPED_TRACE(opened.name);
        settings->tabs()->setCurrentIndex(opened.tab);
        auto& page = *settings->tabs()->currentWidget();
        auto* field = opened.field(page);
        ASSERT_TRUE(Xdotool::click(*field));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
        auto* button = opened.button(page);
        ASSERT_TRUE(button);

        DialogAnswer answer(opened.answer);
        ASSERT_TRUE(Xdotool::click(*button));
        ASSERT_TRUE(answer.waitForAnswer()) << "opened and closed again: " << answer.failure();

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == settings; }, TestDesktop::patienceMs));
        EXPECT_TRUE(field->hasFocus());
        expectTyping(*field);
    }
}

// A message shown while the settings have the keyboard (an edit whose save failed) opens over
// them and, once answered, gives the keyboard back to their field.
TEST_P(SettingsOnScreen, AMessageOverTheSettingsGivesTheKeyboardBackToTheirField) {
    installErrorDialog(*state);
    openSettings();
    settings->tabs()->setCurrentIndex(1);
    auto* field = transcriptionLanguage(*settings->tabs()->currentWidget());
    ASSERT_TRUE(Xdotool::click(*field));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));

    DialogAnswer answer(Answer::key("Escape"));
    state->showError(QStringLiteral("Nie udało się zapisać config.json"), std::nullopt);
    ASSERT_TRUE(answer.answered()) << answer.failure();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == settings; }, TestDesktop::patienceMs));
    EXPECT_TRUE(field->hasFocus());
    expectTyping(*field);
}

// The topics page never gives a topic's name the keyboard by itself: opened on the topic the main
// window shows, with another topic chosen in the list, or once the topic whose name had it is
// removed, a key typed renames nothing.
TEST_P(SettingsOnScreen, AKeyTypedOnTheTopicsPageRenamesNothing) {
    const auto garden = state->createProject(QStringLiteral("Ogród"));
    const auto names = [&] {
        QStringList names;
        for (const auto& project : state->config.projects)
            names.append(project.name);
        return names;
    };
    const auto page = [&] { return qobject_cast<ProjectsSettings*>(settings->tabs()->widget(0)); };
    const auto clickOn = [](const QWidget& widget, const QRect& area) {
        return Xdotool::click(widget, area.center());
    };
    struct Step {
        const char* name;
        std::function<void()> before;
    };
    const Step steps[] = {
        {"opened on the shown topic", [] {}},
        {"another topic chosen in the list",
            [&] {
                auto* list = page()->list();
                ASSERT_TRUE(clickOn(*list->viewport(), list->visualItemRect(list->item(1))));
                ASSERT_TRUE(QTest::qWaitFor(
                    [&] { return page()->selection() == garden; }, TestDesktop::patienceMs));
            }},
        {"the topic whose name had the keyboard removed",
            [&] {
                page()->select(garden);
                auto* name = page()->form()->nameField();
                ASSERT_TRUE(clickOn(*name, name->rect()));
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return name->hasFocus(); }, TestDesktop::patienceMs));
                ASSERT_TRUE(clickOn(*page()->removeButton(), page()->removeButton()->rect()));
                ASSERT_TRUE(
                    QTest::qWaitFor([&] { return page()->selection() == LibraryFixture::kDom; },
                        TestDesktop::patienceMs));
            }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        state->setNav(Nav::project(LibraryFixture::kDom));
        openSettings();
        step.before();
        const auto before = names();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("x")}));
        // Handled after the key.
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs));
        EXPECT_EQ(names(), before);
    }
}

// "+" on the topics page, while the shown topic's name has the keyboard: the new topic's sheet
// opens over the settings window, and the topic is named by typing. After "Gotowe" the settings
// window has the keyboard again, in front of the main window: a stray key renames nothing, and
// Escape closes it.
TEST_P(SettingsOnScreen, ANewTopicsSheetOpensOverTheSettingsAndGivesThemTheKeyboardBack) {
    window.hide();
    MainWindow main(*state, account);
    main.setGeometry(300, 180, 1000, 640);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main, TestDesktop::patienceMs));
    state->setNav(Nav::project(LibraryFixture::kDom));
    openSettings();
    auto& page = *qobject_cast<ProjectsSettings*>(settings->tabs()->currentWidget());
    auto* name = page.form()->nameField();
    ASSERT_TRUE(Xdotool::click(*name));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, TestDesktop::patienceMs));
    HoverIconButton* add = nullptr;
    for (auto* button : page.findChildren<HoverIconButton*>()) {
        if (button->toolTip() == L("Dodaj"))
            add = button;
    }
    ASSERT_TRUE(add);

    ASSERT_TRUE(Xdotool::click(*add));
    QPointer<ProjectSettingsSheet> sheet;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            sheet = main.projectSheet();
            return sheet && QApplication::activeWindow() == sheet;
        },
        TestDesktop::patienceMs))
        << "the sheet has the keyboard";
    EXPECT_EQ(sheet->parentWidget(), settings.data());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return settings->frameGeometry().contains(sheet->geometry()); },
            TestDesktop::patienceMs))
        << TestDesktop::text(sheet->geometry()) << " over "
        << TestDesktop::text(settings->frameGeometry());
    const auto topic = sheet->projectId();
    ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("Sklep")}));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state->project(topic)->name == QStringLiteral("Sklep"); },
            TestDesktop::patienceMs))
        << "named by typing: " << state->project(topic)->name.toStdString();

    QPushButton* done = nullptr;
    for (auto* button : sheet->findChildren<QPushButton*>()) {
        if (button->text() == L("Gotowe"))
            done = button;
    }
    ASSERT_TRUE(done);
    ASSERT_TRUE(Xdotool::click(*done));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }, TestDesktop::patienceMs));
    expectSettingsHaveTheKeyboard();
    if (manager) {
        const auto inFront = [&] {
            const auto windows = X11Windows::frontToBack();
            const auto at = [&](const QWidget& shown) {
                return std::ranges::find(windows, quint32(shown.winId()), &X11Windows::Window::id)
                    - windows.begin();
            };
            return at(*settings) < at(main);
        };
        EXPECT_TRUE(QTest::qWaitFor(inFront, TestDesktop::patienceMs))
            << "the settings in front of the main window";
    }

    ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("x")}));
    ASSERT_TRUE(Xdotool::key("Escape"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs))
        << "Escape closes the settings";
    EXPECT_EQ(state->project(topic)->name, QStringLiteral("Sklep"));
    EXPECT_EQ(state->project(LibraryFixture::kDom)->name, QStringLiteral("Dom"));
}

// A click on a sheet over the window while the main window has the keyboard raises the sheet and,
// on a button that closes it, closes it at once: before the application has seen the sheet get
// the keyboard. The keyboard goes to the window below the sheet, where the user clicked.
TEST_P(SettingsOnScreen, ASheetClosedByTheClickThatRaisesItLeavesTheKeyboardWithTheWindowBelow) {
    openSettings();
    // Beside the settings, so that a click on it raises nothing over them.
    window.setGeometry(20, 40, 300, 120);
    settings->tabs()->setCurrentIndex(2);
    auto& page = *settings->tabs()->currentWidget();
    auto* search = qobject_cast<ConnectionsView*>(&page)->searchField();
    ASSERT_TRUE(Xdotool::click(*search));
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, TestDesktop::patienceMs));
    auto* connect = buttonTitled(page, "Połącz");
    ASSERT_TRUE(connect);
    ASSERT_TRUE(Xdotool::click(*connect));
    QPointer<QWidget> sheet = QApplication::activeModalWidget();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
    auto* cancel = buttonTitled(*sheet, "Anuluj");
    ASSERT_TRUE(cancel);

    ASSERT_TRUE(Xdotool::click(*field));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == &window; }, TestDesktop::patienceMs))
        << "the main window has the keyboard";
    // Pressed and released at once, as a quick click is.
    ASSERT_TRUE(Xdotool::moveTo(*cancel, cancel->rect().center()));
    ASSERT_TRUE(Xdotool::run({QStringLiteral("mousedown"), QStringLiteral("1"),
        QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, TestDesktop::patienceMs));

    expectSettingsHaveTheKeyboard();
    EXPECT_TRUE(search->hasFocus());
    expectTyping(*search);
}

// Opened at the screen's corner with no manager (over a small main window there), the window's
// frame ends inside the screen once a manager starts and frames it.
class SettingsOnABareScreen : public SettingsOnScreen { };

TEST_P(SettingsOnABareScreen, AManagerThatStartsLaterLeavesTheFrameInsideTheScreen) {
    const auto free = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(0, 0, 400, 300);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.geometry() == QRect(0, 0, 400, 300); }, TestDesktop::patienceMs));
    openSettings();
    ASSERT_EQ(settings->pos(), free.topLeft());

    manager.emplace();
    ASSERT_TRUE(manager->running());
    std::optional<QRect> frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            frame = TestDesktop::frameOnScreen(quint32(settings->winId()));
            return frame && free.contains(*frame);
        },
        TestDesktop::patienceMs))
        << "frame " << TestDesktop::text(frame) << " inside " << TestDesktop::text(free);
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, SettingsOnScreen, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });
INSTANTIATE_TEST_SUITE_P(WithoutAWindowManager, SettingsOnABareScreen, ::testing::Values(false));

} // namespace
