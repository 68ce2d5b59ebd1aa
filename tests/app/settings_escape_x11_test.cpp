#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include "app/views/general_settings.h"
#include "app/views/projects_settings.h"
#include "app/views/settings_window.h"
#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "integrations/views/connections_view.h"
#include "integrations/views/figma_project_section.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/keyboard_hand_back.h"
#include "look/popups.h"
#include "look/titled_button.h"
#include "mainwindow/main_window.h"
#include "processing/account.h"
#include "support/dialog_answer.h"
#include "support/interface_language.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/xdotool.h"

namespace {

// What opens on top of the settings: a drop-down list, a context menu, or a sheet or panel
// over the window.
enum class Kind { list, menu, sheet };

// One of them, on its tab, with the control the user clicks to open it (a sheet's button), and
// whether it needs a Figma account connected.
struct OnTop {
    const char* name;
    int tab;
    Kind kind;
    std::function<QWidget*(QWidget& page)> control;
    bool figmaConnected = false;
};

TitledButton* buttonTitled(const QWidget& in, const char* title) {
    for (auto* candidate : in.findChildren<TitledButton*>()) {
        if (candidate->title() == L(QString::fromUtf8(title)) && candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

QLabel* labelShowing(const QWidget& in, const QString& text) {
    for (auto* label : in.findChildren<QLabel*>()) {
        if (label->text() == text && label->isVisible())
            return label;
    }
    return nullptr;
}

// Scrolled into view on its page, to be clicked.
QWidget* inView(QWidget* control) {
    for (auto* up = control ? control->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(up))
            area->ensureWidgetVisible(control);
    }
    return control;
}

ProjectForm& topicForm(QWidget& page) {
    return *qobject_cast<ProjectsSettings*>(&page)->form();
}
GeneralSettings& processing(QWidget& page) {
    return *qobject_cast<GeneralSettings*>(&page);
}
const auto titled = [](const char* title) {
    return [title](QWidget& page) -> QWidget* { return buttonTitled(page, title); };
};
// "Połącz" on the connections page's card of the service.
const auto connectButton = [](const char* service) {
    return [service](QWidget& page) -> QWidget* {
        for (const auto* card : qobject_cast<ConnectionsView*>(&page)->cards()) {
            if (labelShowing(*card, QString::fromUtf8(service)))
                return buttonTitled(*card, "Połącz");
        }
        return nullptr;
    };
};

const OnTop onTop[] = {
    {"the topic's name field's menu", 0, Kind::menu,
        [](QWidget& page) { return topicForm(page).nameField(); }},
    {"the topic's description's menu", 0, Kind::menu,
        [](QWidget& page) { return topicForm(page).descriptionEditor()->viewport(); }},
    {"the topic's notes folder field's menu", 0, Kind::menu,
        [](QWidget& page) { return topicForm(page).notesDirField(); }},
    {"the topic's repository picker", 0, Kind::sheet, titled("Wybierz…")},
    {"the new topic's sheet", 0, Kind::sheet,
        [](QWidget& page) -> QWidget* {
            for (auto* button : page.findChildren<HoverIconButton*>()) {
                if (button->toolTip() == L("Dodaj"))
                    return button;
            }
            return nullptr;
        }},
    {"the topic's Figma picker sheet", 0, Kind::sheet,
        [](QWidget& page) -> QWidget* {
            return page.findChild<FigmaProjectSection*>()->addButton();
        },
        true},
    {"the interface language list", 1, Kind::list,
        [](QWidget& page) { return processing(page).languagePicker(); }},
    {"the AI backend list", 1, Kind::list,
        [](QWidget& page) { return processing(page).backendPicker(); }},
    {"the transcription language field's menu", 1, Kind::menu,
        [](QWidget& page) { return processing(page).transcriptionLanguageField(); }},
    {"the Claude model field's menu", 1, Kind::menu,
        [](QWidget& page) { return processing(page).claudeModelField(); }},
    {"the speech model's file panel", 1, Kind::sheet, titled("Wybierz…")},
    {"the connections search field's menu", 2, Kind::menu,
        [](QWidget& page) { return qobject_cast<ConnectionsView*>(&page)->searchField(); }},
    {"the Figma connect sheet", 2, Kind::sheet, connectButton("Figma")},
    {"the Gmail connect sheet", 2, Kind::sheet, connectButton("Gmail")},
};

// The settings window over the main window with a topic shown, with or without a window
// manager, in Polish or English.
class SettingsKeysOnScreen : public ::testing::TestWithParam<std::tuple<bool, const char*>> {
protected:
    void SetUp() override {
        if (std::get<0>(GetParam())) {
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        LibraryFixture::writeDomLibrary();
        state = std::make_unique<AppState>();
        state->updateConfig(
            [](AppConfig& c) { c.uiLanguage = QString::fromLatin1(std::get<1>(GetParam())); });
        state->setNav(Nav::project(LibraryFixture::kDom));
        main.emplace(*state, account);
        main->setGeometry(300, 180, 1000, 640);
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*main, TestDesktop::patienceMs));
    }

    void TearDown() override { delete settings; }

    void connectFigma(bool connected) {
        state->integrations.figmaAccount
            = connected ? std::optional(QStringLiteral("ola")) : std::nullopt;
        emit state->accountsChanged();
    }

    // Opened on the tab, with the keyboard.
    void openSettingsOn(int tab) {
        settings = SettingsWindow::open(*state, account);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(settings, TestDesktop::patienceMs));
        settings->tabs()->setCurrentIndex(tab);
        expectSettingsHaveTheKeyboard();
    }

    // The settings window is active, and the X input focus is on it.
    void expectSettingsHaveTheKeyboard() const {
        ASSERT_TRUE(settings) << "the settings are open";
        EXPECT_TRUE(TestDesktop::hasTheKeyboard(*settings))
            << "X input focus: " << Xdotool::focusedWindow().value_or(0);
    }

    // A list or menu of the settings is open, with the keyboard.
    bool listOrMenuOpen(Kind kind, QWidget& control) const {
        auto* popup = QApplication::activePopupWidget();
        if (!popup || !Popups::opensFrom(*popup, *settings))
            return false;
        if (kind == Kind::list)
            return qobject_cast<QComboBox*>(&control)->view()->isVisible();
        return qobject_cast<QMenu*>(popup) && popup->isVisible();
    }

    // Opens the list or menu as the user does: a click on the list's control, a click with the
    // right button on the menu's.
    void open(const OnTop& shown) {
        auto* control = inView(shown.control(*settings->tabs()->currentWidget()));
        ASSERT_TRUE(control);
        ASSERT_TRUE(Xdotool::click(*control, shown.kind == Kind::menu ? "3" : "1"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return listOrMenuOpen(shown.kind, *control); }, TestDesktop::patienceMs))
            << "opened";
    }

    // Opens the sheet with a click on its button; Escape closes it once it has the keyboard.
    void openAndEscapeSheet(const OnTop& shown) {
        auto* button = inView(shown.control(*settings->tabs()->currentWidget()));
        ASSERT_TRUE(button);
        DialogAnswer answer(Answer::key("Escape"), settings);
        ASSERT_TRUE(Xdotool::click(*button));
        ASSERT_TRUE(answer.waitForAnswer()) << "opened and closed again: " << answer.failure();
    }

    // Back to following the system after the test.
    const InterfaceLanguage language{std::get<1>(GetParam())};
    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    Account account;
    std::unique_ptr<AppState> state;
    std::optional<MainWindow> main;
    QPointer<SettingsWindow> settings;
};

// Escape closes what is open on top alone and leaves the settings the keyboard; the next Escape
// closes them.
TEST_P(SettingsKeysOnScreen, EscapeClosesOnlyWhatIsOpenOnTopThenTheSettings) {
    for (const auto& shown : onTop) {
        SCOPED_TRACE(shown.name);
        connectFigma(shown.figmaConnected);
        openSettingsOn(shown.tab);
        if (shown.kind == Kind::sheet) {
            openAndEscapeSheet(shown);
        } else {
            open(shown);
            ASSERT_TRUE(Xdotool::key("Escape"));
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return !QApplication::activePopupWidget(); }, TestDesktop::patienceMs))
                << "closed";
        }
        expectSettingsHaveTheKeyboard();
        ASSERT_TRUE(settings);

        ASSERT_TRUE(Xdotool::key("Escape"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs))
            << "the next Escape closes the settings";
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == &*main; }, TestDesktop::patienceMs));
        delete settings; // still open only when a check above failed
    }
}

// Ctrl+W and Ctrl+F4 name the window: with a list or menu of it open they close it at once, the
// list or menu with it.
TEST_P(SettingsKeysOnScreen, TheCloseKeysCloseTheSettingsAtOnceWithAListOrMenuOpen) {
    for (const char* key : {"ctrl+w", "ctrl+F4"}) {
        for (const auto& shown : onTop) {
            if (shown.kind == Kind::sheet)
                continue;
            SCOPED_TRACE(std::string(key) + ", " + shown.name);
            connectFigma(shown.figmaConnected);
            openSettingsOn(shown.tab);
            open(shown);
            ASSERT_TRUE(Xdotool::key(key));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs))
                << "closed";
            EXPECT_FALSE(QApplication::activePopupWidget());
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return QApplication::activeWindow() == &*main; }, TestDesktop::patienceMs));
            delete settings;
        }
    }
}

// The pages with nothing of theirs open: Escape and the close keys close the settings at once.
TEST_P(SettingsKeysOnScreen, WithNothingOpenEscapeAndTheCloseKeysCloseTheSettingsOnEveryPage) {
    for (const char* key : {"Escape", "ctrl+w", "ctrl+F4"}) {
        for (int tab = 0; tab < 5; ++tab) {
            SCOPED_TRACE(std::string(key) + ", tab " + std::to_string(tab));
            openSettingsOn(tab);
            ASSERT_TRUE(Xdotool::key(key));
            EXPECT_TRUE(QTest::qWaitFor([&] { return !settings; }, TestDesktop::patienceMs));
            delete settings;
        }
    }
}

// The settings taken to the screen's corner behind the application's back, as a window manager
// may place or move a window after it is shown (on a busy machine openbox once had them there
// while the application still had them over the main window): a click on a list goes where the
// window now is, and opens it, before the application has heard of the move.
TEST_P(SettingsKeysOnScreen, AListOpensWhereverTheSettingsWereMovedTo) {
    const auto list = std::ranges::find_if(onTop, [](const OnTop& shown) {
        return shown.name == std::string_view("the interface language list");
    });
    openSettingsOn(list->tab);
    ASSERT_TRUE(Xdotool::run({QStringLiteral("windowmove"), QStringLiteral("--sync"),
        QString::number(settings->winId()), QStringLiteral("1"), QStringLiteral("20")}));
    open(*list);
    ASSERT_TRUE(Xdotool::key("Escape"));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !QApplication::activePopupWidget(); }, TestDesktop::patienceMs))
        << "closed";
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, SettingsKeysOnScreen,
    ::testing::Combine(::testing::Bool(), ::testing::Values("pl", "en")), [](const auto& info) {
        return std::string(std::get<0>(info.param) ? "Openbox" : "NoWindowManager") + "_"
            + std::get<1>(info.param);
    });

} // namespace
