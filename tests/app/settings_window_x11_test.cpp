#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include "app/views/general_settings.h"
#include "app/views/projects_settings.h"
#include "app/views/settings_window.h"
#include "appstate/app_state.h"
#include "appstate/views/project_form.h"
#include "integrations/views/connections_view.h"
#include "library/localization.h"
#include "look/keyboard_hand_back.h"
#include "look/titled_button.h"
#include "processing/account.h"
#include "support/dialog_answer.h"
#include "support/library_fixture.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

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
        ASSERT_TRUE(Xdotool::click(field->mapToGlobal(field->rect().center())));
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

    // What the user types arrives in the field, wherever the pointer is.
    static void expectTyping(QLineEdit& into) {
        ASSERT_TRUE(Xdotool::moveTo(QPoint(0, 0)));
        into.clear();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("abc")}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return into.text() == QStringLiteral("abc"); }, TestDesktop::patienceMs))
            << "typed: " << into.text().toStdString();
    }

    // The first button of that title in the widget.
    static TitledButton* buttonTitled(const QWidget& in, const char* title) {
        for (auto* candidate : in.findChildren<TitledButton*>()) {
            if (candidate->title() == L(QString::fromUtf8(title)))
                return candidate;
        }
        return nullptr;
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
    const char* button;
    Answer answer;
};

const auto topicName
    = [](QWidget& page) { return qobject_cast<ProjectsSettings*>(&page)->form()->nameField(); };
const auto transcriptionLanguage = [](QWidget& page) {
    return qobject_cast<GeneralSettings*>(&page)->transcriptionLanguageField();
};

const FieldAndOpener fieldsAndOpeners[] = {
    {"the topic's repository picker, Escape", 0, topicName, "Wybierz…", Answer::key("Escape")},
    {"the topic's repository picker, a name typed", 0, topicName, "Wybierz…",
        Answer::typedName("projekty-sklep")},
    {"the Figma connect sheet over the connections", 2,
        [](QWidget& page) { return qobject_cast<ConnectionsView*>(&page)->searchField(); },
        "Połącz", Answer::key("Escape")},
    {"the speech model's file panel, Escape", 1, transcriptionLanguage, "Wybierz…",
        Answer::key("Escape")},
    {"the speech model's file panel, a name typed", 1, transcriptionLanguage, "Wybierz…",
        Answer::typedName("ggml-base.bin")},
    {"the speech model's file panel, a double-click", 1, transcriptionLanguage, "Wybierz…",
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
        ASSERT_TRUE(Xdotool::click(field->mapToGlobal(field->rect().center())));
        ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
        auto* button = buttonTitled(page, opened.button);
        ASSERT_TRUE(button);

        DialogAnswer answer(opened.answer);
        ASSERT_TRUE(Xdotool::click(button->mapToGlobal(button->rect().center())));
        ASSERT_TRUE(answer.waitForAnswer()) << "opened and closed again: " << answer.failure();

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == settings; }, TestDesktop::patienceMs));
        EXPECT_TRUE(field->hasFocus());
        expectTyping(*field);
    }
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
    ASSERT_TRUE(Xdotool::click(search->mapToGlobal(search->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return search->hasFocus(); }, TestDesktop::patienceMs));
    auto* connect = buttonTitled(page, "Połącz");
    ASSERT_TRUE(connect);
    ASSERT_TRUE(Xdotool::click(connect->mapToGlobal(connect->rect().center())));
    QPointer<QWidget> sheet = QApplication::activeModalWidget();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
    auto* cancel = buttonTitled(*sheet, "Anuluj");
    ASSERT_TRUE(cancel);

    ASSERT_TRUE(Xdotool::click(field->mapToGlobal(field->rect().center())));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == &window; }, TestDesktop::patienceMs))
        << "the main window has the keyboard";
    // Pressed and released at once, as a quick click is.
    ASSERT_TRUE(Xdotool::moveTo(cancel->mapToGlobal(cancel->rect().center())));
    ASSERT_TRUE(Xdotool::run({QStringLiteral("mousedown"), QStringLiteral("1"),
        QStringLiteral("mouseup"), QStringLiteral("1")}));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, TestDesktop::patienceMs));

    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return QApplication::activeWindow() == settings
                && Xdotool::focusedWindow() == settings->winId();
        },
        TestDesktop::patienceMs))
        << "X input focus: " << Xdotool::focusedWindow().value_or(0);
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
