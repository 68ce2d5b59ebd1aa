/*
 * Tests on an X display check where sheets and dialogs open over a main window and which window
 * holds the keyboard once they close, driving real pointer and key input through xdotool.
 * SheetsOnABareDisplay runs with no window manager. KeyboardAfterASheet runs every test twice,
 * once with a window manager started in SetUp and once without, as the instantiation at the end
 * sets. Its tests walk tables of ways to open and close a sheet or dialog, and after each one
 * expectTheKeyboard checks the X input focus, typing into the field and the active window. Both
 * fixtures build a KeyboardHandBack on the application before the window and keep it for the whole
 * test.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "app/app_quit.h"
#include "app/model_downloader.h"
#include "app/views/broken_config_notice.h"
#include "app/views/error_dialog.h"
#include "app/views/onboarding_sheet.h"
#include "app/views/onboarding_view.h"
#include "appstate/app_state.h"
#include "appstate/views/audio_save_dialog.h"
#include "appstate/views/import_panels.h"
#include "appstate/views/project_form.h"
#include "itempage/exporter.h"
#include "itempage/item_page.h"
#include "library/localization.h"
#include "look/ghost_button.h"
#include "look/keyboard_hand_back.h"
#include "look/titled_button.h"
#include "mainwindow/project_settings_sheet.h"
#include "support/dialog_answer.h"
#include "support/file_manager_server.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"
#include "support/test_home.h"
#include "support/xdotool.h"

namespace {

// The main window on a display with no window manager, where nothing but the application places
// its sheets or hands the keyboard on.
class SheetsOnABareDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        // The welcome sheet starts the model's download: from an address it refuses at once.
        QSettings().setValue(ModelSource::urlKey, QStringLiteral("http://127.0.0.1:9/none.bin"));
        // A fixed geometry gives the centre checks a known reference: this rectangle's centre is
        // (800, 500).
        window.setGeometry(300, 180, 1000, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestDesktop::patienceMs));
    }

    // Centred over the main window.
    void expectOverTheWindow(const QWidget& sheet, const char* what) const {
        // QRect::center rounds down, so a sheet whose width differs from the window's by an odd
        // number lands half a pixel off, which shows as 1 here; any larger offset fails.
        EXPECT_LE((sheet.geometry().center() - window.geometry().center()).manhattanLength(), 1)
            << what;
    }

    // Returns the first visible dialog under the window that holds an OnboardingView, or nullptr
    // when none is shown yet.
    QDialog* welcomeSheet() const {
        for (auto* dialog : window.findChildren<QDialog*>()) {
            if (dialog->findChild<OnboardingView*>() && dialog->isVisible())
                return dialog;
        }
        return nullptr;
    }

    // Declared before the window, so it is built first and destroyed after the window.
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    QMainWindow window;
};

TEST_F(SheetsOnABareDisplay, TheMessageOverTheWelcomeSheetGivesTheKeyboardBackWhenClosed) {
    // Unparseable JSON, so the state below loads with the broken config kept, which
    // BrokenConfigNotice then reports.
    TestHome::writeFile(QStringLiteral("Vessamoor/config.json"), "{ \"projects\": [ broken");
    AppState state;
    ASSERT_TRUE(state.brokenConfigKept);
    ModelDownloader model;
    OnboardingSheet::attach(&window, state, model);
    auto* sheet = welcomeSheet();
    ASSERT_TRUE(sheet);
    // A QPointer, because the box deletes itself once answered and the wait below tests for that.
    QPointer<ErrorDialog> box = BrokenConfigNotice::show(state, &window);
    ASSERT_TRUE(box);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, TestDesktop::patienceMs));

    expectOverTheWindow(*sheet, "the welcome sheet");
    expectOverTheWindow(*box, "the message");
    Snapshot::Sheet pictures;
    // Both the sheet and the message over it must show the raised sheet frame, and each picture is
    // kept for the snapshot.
    for (auto* shown : {static_cast<QWidget*>(sheet), static_cast<QWidget*>(box.data())}) {
        const auto image = shown->grab().toImage();
        EXPECT_TRUE(Snapshot::showsSheetFrame(image)) << "raised, inside a border";
        pictures.add(shown == sheet ? QStringLiteral("welcome") : QStringLiteral("message"), image);
    }
    // A 40-pixel margin around the window takes in what is drawn just outside it, such as the
    // sheets' frames.
    pictures.add(QStringLiteral("screen"),
        QGuiApplication::primaryScreen()->grabWindow(0).toImage().copy(
            window.geometry().adjusted(-40, -40, 40, 40)));
    pictures.save(QStringLiteral("sheets_on_a_bare_display"));

    // A real click through X, so the hand-back runs as it would for the user rather than through a
    // direct Qt call.
    ASSERT_TRUE(Xdotool::click(*box->okButton()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !box; }, TestDesktop::patienceMs));
    // Closing the message must return the keyboard to the welcome sheet beneath it, not to the
    // main window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs))
        << "the keyboard goes back to the welcome sheet";

    // Ctrl+Q reaching a QuitKey created now shows that key input still arrives at the application
    // after the hand-back.
    const auto quit = std::make_unique<QuitKey>(*qApp);
    QSignalSpy pressed(quit.get(), &QuitKey::pressed);
    ASSERT_TRUE(Xdotool::key("ctrl+q"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pressed.count() == 1; }, TestDesktop::patienceMs))
        << "Ctrl+Q arrives";
}

// Opened at the screen's corner (over a small main window there) with no manager, a sheet's
// frame ends inside the screen once a manager starts and frames it.
TEST_F(SheetsOnABareDisplay, AManagerThatStartsLaterLeavesTheSheetsFrameInsideTheScreen) {
    // The screen's free area is read before any manager runs, so the frame is checked against the
    // area the sheet opened in.
    const auto free = QGuiApplication::primaryScreen()->availableGeometry();
    // Geometry is applied asynchronously, so the wait makes sure the window sits at the corner
    // before the box opens over it.
    window.setGeometry(0, 0, 300, 80);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window.geometry() == QRect(0, 0, 300, 80); }, TestDesktop::patienceMs));
    ErrorDialog box(QStringLiteral("Wiadomość"), {}, &window);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, TestDesktop::patienceMs));
    // Under 20 pixels from the top leaves no room for a title bar, so a frame added later ends
    // outside the screen unless something moves the box down.
    ASSERT_LT(box.y() - free.top(), 20) << "no room above for a title bar";

    // Started only after the box is already shown, so the manager has to frame a window it did not
    // place.
    const TestDesktop::WindowManager manager;
    ASSERT_TRUE(manager.running());
    std::optional<QRect> frame;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Read on every poll: the frame may be missing until the manager has taken the window,
            // and may move before it settles.
            frame = TestDesktop::frameOnScreen(quint32(box.winId()));
            return frame && free.contains(*frame);
        },
        TestDesktop::patienceMs))
        << "frame " << TestDesktop::text(frame) << " inside " << TestDesktop::text(free);
}

TEST_F(SheetsOnABareDisplay, AMessageWithNoWindowActiveOpensOverTheMainWindow) {
    // Other top-level widgets of the application, never shown.
    QWidget hidden;
    const QDialog unshown;
    AppState state;
    installErrorDialog(state);
    // With no active window, showError has nothing to place the box over but the main window.
    QApplication::setActiveWindow(nullptr);

    std::optional<QRect> shownAt;
    QTimer answer;
    // showError waits until its box is answered, so this timer answers it from inside that wait:
    // it records where the box opened once, checks its frame, then clicks OK; shownAt keeps later
    // ticks from acting again.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<ErrorDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || shownAt)
            return;
        shownAt = box->geometry();
        EXPECT_TRUE(Snapshot::showsSheetFrame(box->grab().toImage()));
        box->okButton()->click();
    });
    answer.start(20);
    state.showError(QStringLiteral("Vessamoor został nieoczekiwanie zamknięty."), std::nullopt);
    answer.stop();
    ASSERT_TRUE(shownAt);
    EXPECT_LE((shownAt->center() - window.geometry().center()).manhattanLength(), 1);

    // Over a window that is not shown: over the main window as well.
    ErrorDialog overHidden(QStringLiteral("Błąd nagrywania: brak miejsca na dysku"), {}, &hidden);
    // open() is used rather than exec(), so the test goes on while the dialog is shown over its
    // hidden parent.
    overHidden.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&overHidden, TestDesktop::patienceMs));
    expectOverTheWindow(overHidden, "over a hidden window");
}

// A sheet as the user opens it over the window, and how it is closed: a key, or a click on one
// of its buttons.
struct ClosedSheet {
    // Each row sets key or button: key is pressed when set, otherwise the button with this text is
    // clicked.
    const char* name;
    std::function<QDialog*(AppState& state, ItemPage& page, QWidget& window)> open;
    // An xdotool key name.
    const char* key = nullptr;
    // Untranslated text, passed through L before it is compared with the buttons' labels.
    const char* button = nullptr;
};

// The page keeps its note sheet, so closing it only hides it.
const auto noteSheet = [](AppState&, ItemPage& page, QWidget&) {
    page.openNoteSheet();
    return static_cast<QDialog*>(page.noteSheet());
};
const auto topicSheet = [](AppState& state, ItemPage&, QWidget& window) -> QDialog* {
    auto* sheet = new ProjectSettingsSheet(state, {.projectId = QStringLiteral("p")}, &window);
    // Deleted on close, so a QPointer to it turns null once it has closed.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows it window-modal and returns at once.
    sheet->open();
    return sheet;
};

// Every sheet is closed both ways, by a key and by its button.
const ClosedSheet closedSheets[] = {
    {"the description sheet, Escape", noteSheet, "Escape"},
    {"the description sheet, Gotowe", noteSheet, nullptr, "Gotowe"},
    {"the topic settings sheet, Escape", topicSheet, "Escape"},
    {"the topic settings sheet, Gotowe", topicSheet, nullptr, "Gotowe"},
};

// A field above an item's page in the main window, with or without a window manager.
class KeyboardAfterASheet : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            // The manager starts before the window is shown, so it manages the window from the
            // start.
            manager.emplace();
            ASSERT_TRUE(manager->running()) << "openbox is installed by scripts/setup";
        }
        // One project "p" and one item in it with a recording, so the item page has something to
        // show and the panels have a topic and an item to work on.
        LibraryFixture::writeConfig(
            LibraryFixture::configWith({LibraryFixture::project("p", "Sklep")}));
        LibraryFixture::writeItem(kItem, QStringLiteral("p"), std::nullopt,
            QDateTime(QDate(2024, 3, 2), QTime(9, 5), Qt::UTC),
            [](SessionMeta& meta) { meta.audioFile = QStringLiteral("audio.m4a"); });
        TestHome::writeFile(
            QStringLiteral("Vessamoor/sessions/") + kItem + QStringLiteral("/audio.m4a"), "m4a");
        // Built only after the files are written, so it loads them.
        state = std::make_unique<AppState>();
        installErrorDialog(*state);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        field = new QLineEdit;
        column->addWidget(field);
        page = new ItemPage(*state, kItem);
        // A stretch of 1 gives the page all spare height, leaving the field a single line at the
        // top.
        column->addWidget(page, 1);
        window.setCentralWidget(content);
        window.setGeometry(300, 180, 1000, 640);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, TestDesktop::patienceMs));
    }

    // The window has the keyboard: the X input focus, and what the user types arrives in its
    // field wherever the pointer is.
    void expectTheKeyboard() {
        // The pointer is moved off the window first, so neither the focus check nor the typing
        // depends on where the pointer is.
        ASSERT_TRUE(Xdotool::moveTo(QPoint(0, 0)));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return Xdotool::focusedWindow() == window.winId(); }, TestDesktop::patienceMs))
            << "X input focus: " << Xdotool::focusedWindow().value_or(0);
        // Cleared so the comparison below sees only this typing.
        field->clear();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("abc")}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return field->text() == QStringLiteral("abc"); }, TestDesktop::patienceMs))
            << "typed: " << field->text().toStdString();
        EXPECT_EQ(QApplication::activeWindow(), &window) << "its shortcuts work";
    }

    // The name ends in "_p", matching the project id written in SetUp.
    const QString kItem = QStringLiteral("2024-03-04_120000_p");
    // Empty in the run without a window manager.
    std::optional<TestDesktop::WindowManager> manager;
    const std::unique_ptr<KeyboardHandBack> handBack = std::make_unique<KeyboardHandBack>(*qApp);
    std::unique_ptr<AppState> state;
    QMainWindow window;
    QLineEdit* field = nullptr;
    ItemPage* page = nullptr;
};

TEST_P(KeyboardAfterASheet, TheWindowBeneathHasTheKeyboardOnceTheSheetCloses) {
    // A real click gives the field focus before any sheet opens, so each check afterwards is
    // against that starting state.
    ASSERT_TRUE(Xdotool::click(*field));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
    expectTheKeyboard();
    for (const auto& closed : closedSheets) {
        SCOPED_TRACE(closed.name);
        // A QPointer, since the topic sheet deletes itself on close.
        QPointer<QDialog> sheet = closed.open(*state, *page, window);
        ASSERT_TRUE(sheet);
        // The close must go to the sheet, so the test waits until it is the active window.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs))
            << "the sheet takes the keyboard";
        if (closed.key) {
            ASSERT_TRUE(Xdotool::key(closed.key));
        } else {
            QPushButton* button = nullptr;
            // Each sheet's buttons are compared by their translated text; with duplicates the last
            // one found is clicked.
            for (auto* candidate : sheet->findChildren<QPushButton*>()) {
                if (candidate->text() == L(QString::fromLatin1(closed.button)))
                    button = candidate;
            }
            ASSERT_TRUE(button);
            ASSERT_TRUE(Xdotool::click(*button));
        }
        // The topic sheet is deleted and the note sheet only hidden, so either ends the wait.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !sheet || !sheet->isVisible(); }, TestDesktop::patienceMs));
        expectTheKeyboard();
    }
}

// A dialog the application runs until it is answered, and how the user answers it.
struct ClosedDialog {
    const char* name;
    std::function<void(AppState& state, const SessionItem& item, QWidget& window)> run;
    // Given to DialogAnswer, which answers the dialog as it appears.
    Answer answer;
};

const auto importPanel = [](AppState& state, const SessionItem&, QWidget& window) {
    ImportPanels::importViaPanel(state, &window);
};
const auto screenshotsPanel = [](AppState& state, const SessionItem& item, QWidget& window) {
    ImportPanels::pickScreens(state, item, &window);
};
const auto folderPicker = [](AppState&, const SessionItem&, QWidget& window) {
    // Only the window is needed: the picker is opened with a title and no state.
    ImportPanels::chooseFolder(&window, QStringLiteral("Repozytorium"));
};
const auto recordingSavePanel = [](AppState& state, const SessionItem& item, QWidget& window) {
    saveAudioWithDialog(state, item, &window);
};
const auto markdownPanel = [](AppState& state, const SessionItem& item, QWidget& window) {
    Exporter::saveMarkdown(state, item, &window);
};

// A name typed into a panel is confirmed with Return, while its completion list offers what the
// home folder holds or, for a new name, with none open.
const ClosedDialog closedDialogs[] = {
    {"the import panel, Escape", importPanel, Answer::key("Escape")},
    {"the import panel, Cancel", importPanel, Answer::cancel()},
    {"the import panel, a name typed", importPanel, Answer::typedName("wywiad-marzec.txt")},
    {"the import panel, a double-click", importPanel, Answer::doubleClicked("wywiad-marzec.txt")},
    {"the screenshots panel, Escape", screenshotsPanel, Answer::key("Escape")},
    {"the screenshots panel, a name typed", screenshotsPanel,
        Answer::typedName("zrzut-ekranu.png")},
    {"the screenshots panel, a double-click", screenshotsPanel,
        Answer::doubleClicked("zrzut-ekranu.png")},
    {"the repository folder picker, Escape", folderPicker, Answer::key("Escape")},
    {"the repository folder picker, a name typed", folderPicker,
        Answer::typedName("projekty-sklep")},
    {"the recording's save panel, Cancel", recordingSavePanel, Answer::cancel()},
    {"the recording's save panel, a name typed", recordingSavePanel,
        Answer::typedName("nagranie-")},
    {"the recording's save panel, a new name typed", recordingSavePanel,
        Answer::typedNewName("rozmowa-z-klientem")},
    {"the Markdown export panel, Escape", markdownPanel, Answer::key("Escape")},
    {"the Markdown export panel, a name typed", markdownPanel, Answer::typedName("notatka-")},
    {"the Markdown export panel, a new name typed", markdownPanel,
        Answer::typedNewName("podsumowanie")},
    {"the error message",
        [](AppState& state, const SessionItem&, QWidget&) {
            // The error box waits for its answer, like the panels.
            state.showError(QStringLiteral("Błąd nagrywania: brak miejsca na dysku"), std::nullopt);
        },
        Answer::key("Escape")},
};

TEST_P(KeyboardAfterASheet, TheWindowBeneathHasTheKeyboardOnceADialogCloses) {
    // The item is read from the state, as the panels take an item rather than an id.
    const auto item = state->item(kItem);
    ASSERT_TRUE(item);
    // What the panels take in goes into the topic and stays there, never to processing; the
    // saved note is shown in no file manager.
    FileOpenerStandIn folderOpener;
    // The project is open, so the imports have a topic to go into.
    state->setNav(Nav::project(QStringLiteral("p")));
    state->updateConfig([](AppConfig& config) { config.autoAnalyze = false; });
    // Files in the home folder whose names match what the table types, so those panels can offer
    // them; the names typed as new match none.
    TestHome::writeFile(QStringLiteral("wywiad-marzec.txt"), "Rozmowa o dostawach.");
    QImage screenshot(40, 30, QImage::Format_RGB32);
    screenshot.fill(Qt::darkCyan);
    ASSERT_TRUE(screenshot.save(TestHome::path() + QStringLiteral("/zrzut-ekranu.png")));
    ASSERT_TRUE(QDir(TestHome::path()).mkpath(QStringLiteral("projekty-sklep")));
    // "nagranie-" and "notatka-" are prefixes of these two files, so typing them leaves a
    // completion list open when Return is pressed.
    TestHome::writeFile(QStringLiteral("nagranie-stare.m4a"), "m4a");
    TestHome::writeFile(QStringLiteral("notatka-stara.md"), "# Notatka");
    ASSERT_TRUE(Xdotool::click(*field));
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, TestDesktop::patienceMs));
    for (const auto& closed : closedDialogs) {
        SCOPED_TRACE(closed.name);
        // Built before run, because run waits until the dialog is answered and the answer has to
        // come from within that wait.
        DialogAnswer answer(closed.answer);
        closed.run(*state, *item, window);
        // failure() explains which step of the answer went wrong.
        ASSERT_TRUE(answer.answered()) << answer.failure();
        expectTheKeyboard();
    }
}

TEST_P(KeyboardAfterASheet, TheTopicSheetsFieldHasTheKeyboardAgainOnceItsFolderPickerCloses) {
    ASSERT_TRUE(QDir(TestHome::path()).mkpath(QStringLiteral("projekty-sklep")));
    // The picker is closed both by Escape and by confirming a folder that exists.
    for (const auto& how : {Answer::key("Escape"), Answer::typedName("projekty-sklep")}) {
        SCOPED_TRACE(how.text);
        QPointer<QDialog> sheet = topicSheet(*state, *page, window);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
        // topicSheet always builds a ProjectSettingsSheet.
        auto* form = static_cast<ProjectSettingsSheet*>(sheet.data())->form();
        auto* name = form->nameField();
        ASSERT_TRUE(Xdotool::click(*name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }, TestDesktop::patienceMs));
        TitledButton* choose = nullptr;
        for (auto* button : form->findChildren<TitledButton*>()) {
            // The first button titled "Wybierz…" is taken.
            if (!choose && button->title() == L(QStringLiteral("Wybierz…")))
                choose = button;
        }
        ASSERT_TRUE(choose);

        // Told the sheet, so it can check that the picker opened over it.
        DialogAnswer answer(how, sheet);
        ASSERT_TRUE(Xdotool::click(*choose));
        // The click returns before the picker opens, so this waits until it has been opened and
        // answered.
        ASSERT_TRUE(answer.waitForAnswer())
            << "the picker opened and closed again: " << answer.failure();

        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
        EXPECT_TRUE(name->hasFocus());
        // Selected first, so the typing replaces the name and the text can be compared exactly.
        name->selectAll();
        ASSERT_TRUE(Xdotool::run({QStringLiteral("type"), QStringLiteral("Dom")}));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return name->text() == QStringLiteral("Dom"); }, TestDesktop::patienceMs))
            << "typed: " << name->text().toStdString();
        // The sheet deletes itself on close; waiting for that keeps the next round from finding
        // it.
        sheet->close();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet; }, TestDesktop::patienceMs));
    }
}

TEST_P(KeyboardAfterASheet, AClickOnTheWindowADialogBlocksLeavesTheKeyboardWithTheDialog) {
    // The click gives the window behind the keyboard for a moment, and the application hands it
    // back: both the X input focus and the application's active window end with the dialog.
    const auto clickTheWindowBehind = [&](const QWidget& dialog) {
        // A point 5 pixels inside the field, on the blocked window behind the dialog.
        ASSERT_TRUE(Xdotool::click(*field, QPoint(5, 5)));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Both must hold at once, after the window behind has taken the keyboard for a
                // moment.
                return Xdotool::focusedWindow() == dialog.winId()
                    && QApplication::activeWindow() == &dialog;
            },
            TestDesktop::patienceMs))
            << "X input focus: " << Xdotool::focusedWindow().value_or(0)
            << ", active window: " << QApplication::activeWindow();
    };
    {
        SCOPED_TRACE("a sheet over the window");
        QPointer<QDialog> sheet = noteSheet(*state, *page, window);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return QApplication::activeWindow() == sheet; }, TestDesktop::patienceMs));
        clickTheWindowBehind(*sheet);
        ASSERT_TRUE(Xdotool::key("Escape"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !sheet || !sheet->isVisible(); }, TestDesktop::patienceMs));
    }
    // The import panel waits until it is answered, so the timer below does the clicking and
    // answering from inside that wait.
    SCOPED_TRACE("a file panel the application waits on");
    bool answered = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = QApplication::activeModalWidget();
        // Acts once, and only when the modal panel is also the active window, so the click starts
        // from the panel holding the keyboard.
        if (answered || !dialog || QApplication::activeWindow() != dialog)
            return;
        answered = true;
        clickTheWindowBehind(*dialog);
        EXPECT_TRUE(Xdotool::key("Escape"));
    });
    answer.start(20);
    // Returns only after the timer has pressed Escape.
    ImportPanels::importViaPanel(*state, &window);
    answer.stop();
    // Fails if the panel never became the active window.
    EXPECT_TRUE(answered);
}

// Another program's window has the keyboard: a dialog that closes meanwhile (a question the
// application withdraws) takes nothing from it, also while the application still counts the
// dialog as active: it does for a moment after it has seen the keyboard go.
TEST_P(KeyboardAfterASheet, ADialogThatClosesWhileAnotherProgramHasTheKeyboardLeavesItThere) {
    QProcess other;
    other.setStandardErrorFile(QProcess::nullDevice());
    // Placed at x 1300, just past the right edge of the main window, so it covers neither the
    // window nor its dialog.
    other.start(QStringLiteral("xmessage"),
        {QStringLiteral("-geometry"), QStringLiteral("300x80+1300+40"),
            QStringLiteral("Inny program")});
    ASSERT_TRUE(other.waitForStarted(5000));
    // The pointer starts away from the dialog, so entering it later is a fresh event.
    ASSERT_TRUE(Xdotool::moveTo(QPoint(0, 0)));
    QPointer<ErrorDialog> box
        = new ErrorDialog(QStringLiteral("Połączyć „Telefon” z Vessamoor?"), {}, &window);
    // Deleted on close, which the test below relies on.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    // The dialog holds the keyboard before the other program takes it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return QApplication::activeWindow() == box; }, TestDesktop::patienceMs));

    // windowactivate asks the window manager to activate the window, so it is used only when one
    // runs; otherwise the X focus is set directly.
    ASSERT_TRUE(Xdotool::run({QStringLiteral("search"), QStringLiteral("--sync"),
        QStringLiteral("--onlyvisible"), QStringLiteral("--class"), QStringLiteral("Xmessage"),
        manager ? QStringLiteral("windowactivate") : QStringLiteral("windowfocus"),
        QStringLiteral("--sync")}))
        << "xmessage takes the keyboard";
    const auto theirs = Xdotool::focusedWindow();
    // The other program, not the dialog, must have the focus before the dialog closes.
    ASSERT_TRUE(theirs && *theirs != box->winId());
    // The pointer enters the dialog after that: an event the application sees later than the
    // keyboard going, so that a hand-back would ask for the keyboard after the other program got
    // it.
    ASSERT_TRUE(Xdotool::moveTo(*box, box->rect().center()));
    // Waits until Qt has seen the pointer enter, so the close happens after that event.
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->underMouse(); }, TestDesktop::patienceMs));
    // Closed while the other program holds the keyboard.
    box->close();

    if (manager) {
        // Gives the manager time to act on the close before the focus is read.
        ASSERT_TRUE(manager->caughtUp(*theirs));
    }
    // The focus must still be with the other program.
    EXPECT_EQ(Xdotool::focusedWindow(), theirs);
    // The other program is ended by the test itself, as it keeps running otherwise.
    other.terminate();
    other.waitForFinished(3000);
}

// The bool parameter turns on the window manager, and the names tell the two runs apart.
INSTANTIATE_TEST_SUITE_P(WithAndWithoutAWindowManager, KeyboardAfterASheet, ::testing::Bool(),
    [](const auto& info) { return info.param ? "Openbox" : "NoWindowManager"; });

} // namespace
