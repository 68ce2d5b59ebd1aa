/*
 * Exercises MainWindow with a real AppState and Account: when the sign-in screen replaces the
 * content, how a recording shows over it, and how the sign-in texts follow the interface language
 * in a child process under a chosen system locale. A pure test checks firstGeometry's sizing
 * rules. The MainWindowLayout fixture builds a shown, active window over the sidebar library with
 * a counting top-bar factory. Its tests cover the sidebar and its divider, rebuilding the content
 * on a language change, sheets that stay open across that rebuild and still act on current data,
 * and the topic settings sheet's size and lifecycle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QTest>
#include <QTextEdit>

#include "appstate/app_state.h"
#include "appstate/sidebar_model.h"
#include "appstate/views/project_form.h"
#include "capture/fake_recorders.h"
#include "capture/recording_controller.h"
#include "capture/views/recording_bar.h"
#include "itempage/assign_card.h"
#include "itempage/item_page.h"
#include "itempage/note_field.h"
#include "itempage/transcript_rows.h"
#include "itempage/transcript_section.h"
#include "library/file_io.h"
#include "library/paths.h"
#include "library/speakers.h"
#include "look/bar_button.h"
#include "look/ghost_button.h"
#include "look/hover_icon_button.h"
#include "look/name_prompt.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/page_stack.h"
#include "mainwindow/project_settings_sheet.h"
#include "mainwindow/sidebar_divider.h"
#include "mainwindow/sidebar_view.h"
#include "processing/account.h"
#include "processing/views/login_view.h"
#include "sidebar_library.h"
#include "support/browser_stand_in.h"
#include "support/child_run.h"
#include "support/eventually.h"
#include "support/interface_language.h"
#include "support/product_server.h"
#include "support/snapshot.h"
#include "support/test_desktop.h"
#include "support/test_home.h"

namespace {

// Gives these tests a suite name of their own over ProductServerTest.
class MainWindowSignIn : public ProductServerTest { };

TEST_F(MainWindowSignIn, SignInScreenOnlyWithoutTokenAfterOnboarding) {
    // The checks below rely on testMode being off.
    ASSERT_FALSE(MainWindow::testMode()) << "no TWF_ variable in the test environment";
    AppState state;
    Account account;
    MainWindow window(state, account);
    // Before onboarding is finished, sign-in is not shown even without a token.
    EXPECT_FALSE(window.showsSignIn()) << "the first-run walk-through comes first";

    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    // The same window reacts to the config change and switches to sign-in.
    EXPECT_TRUE(window.showsSignIn());

    // An Account built after the token is stored starts signed in, so a window over it shows the
    // content.
    storeToken(QStringLiteral("token"));
    Account signedIn;
    MainWindow content(state, signedIn);
    EXPECT_FALSE(content.showsSignIn());

    // Signing out of that account brings sign-in back on the existing window.
    signedIn.signOut();
    EXPECT_TRUE(content.showsSignIn());
}

TEST_F(MainWindowSignIn, ARecordingStartedWhileSignedOutIsShownAndCanBeStopped) {
    Snapshot::useTheme();
    AppState state;
    // Fake recorders with microphone access granted, so a recording can start here.
    state.recordingController().recorders
        = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
    state.recordingController().recorders.micAccess = [] { return true; };
    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    Account account;
    MainWindow window(state, account);
    window.show();
    ASSERT_TRUE(window.showsSignIn());
    // Only bars that are actually visible count; the window can hold several RecordingBar widgets.
    const auto shownBars = [&window] {
        QList<RecordingBar*> shown;
        for (auto* bar : window.findChildren<RecordingBar*>()) {
            if (bar->isVisible())
                shown.append(bar);
        }
        return shown;
    };
    EXPECT_TRUE(shownBars().isEmpty());

    // startNote(false) starts a recording as the global hot key does; with sign-in on screen,
    // exactly one bar must appear.
    state.startNote(false); // the global hot key
    ASSERT_TRUE(state.recording.isRecording);
    ASSERT_EQ(shownBars().size(), 1);
    Snapshot::save(window.grab().toImage(), QStringLiteral("sign_in_while_recording"));
    // Its stop button ends the recording, and the bar is hidden again.
    QTest::mouseClick(shownBars().front()->stopButton(), Qt::LeftButton);
    EXPECT_FALSE(state.recording.isRecording);
    EXPECT_TRUE(shownBars().isEmpty());
}

struct SystemLanguage {
    const char* locale;
    bool polish;
};

// gtest finds PrintTo by argument-dependent lookup, so parameters print as their locale in test
// output.
void PrintTo(const SystemLanguage& system, std::ostream* out) {
    *out << system.locale;
}

// One text of the window in both languages.
struct Text {
    const char* polish;
    const char* english;
};

// Sorted like shownTexts, so comparisons ignore order.
QStringList textsIn(bool polish, std::initializer_list<Text> texts) {
    QStringList said;
    for (const auto& text : texts)
        said.append(QString::fromUtf8(polish ? text.polish : text.english));
    said.sort();
    return said;
}

// Every text the widget shows inside `window`: its labels and the titles of its buttons.
QStringList shownTexts(const QWidget& widget, const QWidget& window) {
    // Labels and push buttons with empty text are skipped, while GhostButton titles are taken as
    // they are. isVisibleTo(&window) counts a widget that would be visible once window is shown.
    QStringList texts;
    for (auto* label : widget.findChildren<QLabel*>()) {
        if (label->isVisibleTo(&window) && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (auto* button : widget.findChildren<GhostButton*>()) {
        if (button->isVisibleTo(&window))
            texts.append(button->title());
    }
    for (auto* button : widget.findChildren<QPushButton*>()) {
        if (button->isVisibleTo(&window) && !button->text().isEmpty())
            texts.append(button->text());
    }
    texts.sort();
    return texts;
}

class SignInScreenLanguage : public ProductServerTest,
                             public ::testing::WithParamInterface<SystemLanguage> { };

// The sign-in screen follows the interface language set to the other one than the system's and
// back, also with a failed sign-in on it: its error, the address to open and the buttons. Run in
// a child process under the system language.
TEST_P(SignInScreenLanguage, FollowsTheInterfaceLanguage) {
    const auto system = GetParam();
    // The parent process reruns this same test in a child under the system locale and returns.
    // Only the child runs the checks, so the locale is in place before anything reads it.
    if (!ChildRun::inChild()) {
        ChildRun::runCurrentTest(ChildRun::systemLanguage(system.locale));
        return;
    }
    const Text brand{"vessamoor", "vessamoor"};
    const Text title{"Zaloguj się, żeby zacząć", "Sign in to get started"};
    const Text purpose{"Konto służy tylko do logowania i dostępu do bety. Nagrania i notatki "
                       "zostają na Twoim komputerze.",
        "The account is only for signing in and beta access. Recordings and notes stay on your "
        "computer."};
    const Text signIn{"Zaloguj się w przeglądarce", "Sign in in the browser"};
    const Text noBrowser{"Nie udało się otworzyć przeglądarki: w systemie nie ustawiono "
                         "przeglądarki internetowej.",
        "Couldn't open the web browser: no web browser is set up on this system."};
    const Text openByHand{"Otwórz ten adres w przeglądarce:", "Open this address in your browser:"};
    const Text copy{"Kopiuj", "Copy"};
    const Text cancel{"Anuluj", "Cancel"};

    // failing makes opening the browser fail, so signing in ends with the no-browser texts and an
    // address to open by hand.
    BrowserStandIn failing(BrowserStandIn::Behaviour::fails);
    AppState state;
    state.updateConfig([](AppConfig& config) { config.onboarded = true; });
    // Before any choice, the interface language equals the system's.
    ASSERT_EQ(UILang::isPolish(), system.polish) << "the interface follows the system";
    Account account;
    MainWindow window(state, account);
    window.show();
    ASSERT_TRUE(window.showsSignIn());
    const auto screenTexts = [&] {
        const auto* view = window.findChild<LoginView*>();
        return view ? shownTexts(*view, window) : QStringList();
    };
    // Switching must leave the window on sign-in; screenTexts looks up the LoginView on every call
    // rather than keeping a pointer.
    const auto setLanguage = [&](bool polish) {
        chooseInterfaceLanguage(state, polish);
        ASSERT_EQ(UILang::isPolish(), polish);
        ASSERT_TRUE(window.showsSignIn());
    };
    EXPECT_EQ(screenTexts(), textsIn(system.polish, {brand, title, purpose, signIn}));

    // The other language first, so the first switch goes away from what the system gives.
    setLanguage(!system.polish);
    EXPECT_EQ(screenTexts(), textsIn(!system.polish, {brand, title, purpose, signIn}));

    // No browser: the reason, the address to open by hand and the way out.
    auto* button = window.findChild<LoginView*>()->signInButton();
    QTest::mouseClick(button, Qt::LeftButton);
    // Waits up to 20 s until the account offers an address to open, which happens once the browser
    // cannot be opened.
    ASSERT_TRUE(QTest::qWaitFor([&] { return account.addressToOpen().has_value(); }, 20000));
    // Eight texts: the failure adds the reason, the prompt to open the address by hand, and Copy
    // and Cancel to the four base texts, and the sign-in button stays.
    const std::initializer_list<Text> failed{
        brand, title, purpose, noBrowser, openByHand, copy, signIn, cancel};
    EXPECT_EQ(screenTexts(), textsIn(!system.polish, failed));

    // Back to the system's language with the failure on screen.
    setLanguage(system.polish);
    EXPECT_EQ(screenTexts(), textsIn(system.polish, failed));
    const auto* view = window.findChild<LoginView*>();
    ASSERT_TRUE(view);
    // The sign-in is still pending, so its button stays disabled, and the address field shows the
    // full URL in encoded form.
    EXPECT_FALSE(view->signInButton()->isEnabled()) << "the sign-in still waits";
    EXPECT_EQ(view->addressField()->text(), account.addressToOpen()->toString(QUrl::FullyEncoded));
    // Cancel drops the failure texts and leaves the account not busy.
    QTest::mouseClick(view->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(screenTexts(), textsIn(system.polish, {brand, title, purpose, signIn}));
    EXPECT_FALSE(account.busy());
}

// Runs once with a Polish and once with an English system locale; test names come from the polish
// flag.
INSTANTIATE_TEST_SUITE_P(SystemLanguages, SignInScreenLanguage,
    ::testing::Values(SystemLanguage{"pl_PL.UTF-8", true}, SystemLanguage{"en_US.UTF-8", false}),
    [](const auto& info) { return std::string(info.param.polish ? "Polish" : "English"); });

TEST(MainWindowGeometry, TheWholeFrameFitsTheScreen) {
    using Size = std::optional<QSize>;
    const QMargins none;
    const QMargins titled(1, 20, 1, 5); // a title bar above, thin edges
    struct Case {
        const char* what;
        QRect available;
        Size saved;
        QMargins frame;
        QSize expected; // without the frame
    };
    // titled adds 2 to the width and 25 to the height, so a 1280 x 720 screen gives 1278 x 695,
    // and a panel-reduced height of 693 gives 668. A saved size is kept only if it fits with its
    // frame (1200 x 690 framed is 1202 x 715). Otherwise the screen's whole room is used, width
    // included, so 1200 x 900 becomes 1280 x 693. A saved 800 x 500 is raised to 1100 x 680, but a
    // 1024 x 600 screen still bounds the result to 1022 x 575.
    for (const auto& c :
        {
            Case{"large screen", {0, 0, 1920, 1080}, {}, titled, {1360, 860}},
            Case{"1280 x 720, no window manager", {0, 0, 1280, 720}, {}, none, {1280, 720}},
            Case{"1280 x 720 with a frame", {0, 0, 1280, 720}, {}, titled, {1278, 695}},
            Case{"1280 x 720 with a panel", {0, 27, 1280, 693}, {}, titled, {1278, 668}},
            Case{"saved size that fits", {0, 0, 1920, 1080}, QSize(1500, 900), titled, {1500, 900}},
            Case{"saved size that fits with its frame", {0, 0, 1280, 720}, QSize(1200, 690), titled,
                {1200, 690}},
            Case{"saved size that fits only without its frame", {0, 0, 1280, 720}, QSize(1280, 700),
                titled, {1278, 695}},
            Case{"saved size too tall", {0, 27, 1280, 693}, QSize(1200, 900), none, {1280, 693}},
            Case{"saved size below the minimum", {0, 0, 1920, 1080}, QSize(800, 500), titled,
                {1100, 680}},
            Case{"screen below the minimum", {0, 0, 1024, 600}, {}, titled, {1022, 575}},
        }) {
        // firstGeometry returns the inner rect; with the frame added it must lie on the available
        // area, centred within a Manhattan distance of 2.
        const auto inside = MainWindow::firstGeometry(c.available, c.saved, c.frame);
        EXPECT_EQ(inside.size(), c.expected) << c.what;
        const auto framed = inside.marginsAdded(c.frame);
        EXPECT_TRUE(c.available.contains(framed)) << c.what;
        EXPECT_LE((framed.center() - c.available.center()).manhattanLength(), 2)
            << c.what << ": the frame is centred";
    }
}

class MainWindowLayout : public SidebarLibrary {
protected:
    void SetUp() override {
        Snapshot::useTheme();
        // Clears QSettings first so a sidebar width or hidden state stored by an earlier test
        // cannot reach the new window.
        QSettings().clear();
        SidebarLibrary::SetUp();
        window = std::make_unique<MainWindow>(*state, account);
        // As on a screen with room for the default size (the offscreen one is smaller).
        window->resize(MainWindow::defaultWindowSize);
        // The top bar is a 52-pixel label; topBarsBuilt counts factory calls, so a test can tell
        // when the content is rebuilt.
        window->setTopBar([this](AppState&) {
            ++topBarsBuilt;
            auto* bar = new QLabel(QStringLiteral("top bar"));
            bar->setFixedHeight(52);
            return bar;
        });
        window->show();
        // Key clicks used as shortcuts go to the active window, so setup waits until the window is
        // active.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QPoint dividerCenter() const { return window->divider()->geometry().center(); }

    Account account;
    std::unique_ptr<MainWindow> window;
    int topBarsBuilt = 0;
};

TEST_F(MainWindowLayout, FreshInstallShowsSidebarAtDefaultWidthLeftOfThePage) {
    EXPECT_FALSE(window->showsSignIn());
    // A fresh install shows the sidebar at the default width of 290.
    EXPECT_EQ(window->sidebar()->width(), 290);
    EXPECT_TRUE(window->sidebar()->isVisible());
    EXPECT_FALSE(window->showSidebarButton()->isVisible());
    // The divider's line is the pixel right of the sidebar; its hit area reaches over both.
    EXPECT_EQ(window->divider()->geometry(), QRect(290 - 4, 0, 9, window->height()));
    // The page and the top bar start at 291, one pixel past the sidebar, and the page begins one
    // pixel below the top bar.
    EXPECT_EQ(window->pageStack()->x(), 291);
    EXPECT_EQ(window->topBar()->x(), 291);
    EXPECT_EQ(window->pageStack()->y(), window->topBar()->height() + 1);
}

TEST_F(MainWindowLayout, CtrlBackslashTogglesTheSidebarAndTheStateIsRemembered) {
    QTest::keyClick(window.get(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_TRUE(window->sidebarHidden());
    EXPECT_FALSE(window->sidebar()->isVisible());
    EXPECT_FALSE(window->divider()->isVisible());
    EXPECT_TRUE(window->showSidebarButton()->isVisible());
    EXPECT_EQ(window->pageStack()->x(), 0) << "neither sidebar nor divider takes space";
    EXPECT_LT(window->showSidebarButton()->x(), window->topBar()->x());
    EXPECT_TRUE(QSettings().value("sidebarHidden").toBool());

    // A window built afterwards reads sidebarHidden back from QSettings.
    MainWindow restarted(*state, account);
    EXPECT_TRUE(restarted.sidebarHidden());

    QTest::keyClick(window.get(), Qt::Key_Backslash, Qt::ControlModifier);
    EXPECT_FALSE(window->sidebarHidden());
    EXPECT_TRUE(window->sidebar()->isVisible());
    EXPECT_EQ(window->sidebar()->width(), 290) << "the width stays while hidden";

    // The show button, clicked while the sidebar is hidden, shows it again.
    window->setSidebarHidden(true);
    QTest::mouseClick(window->showSidebarButton(), Qt::LeftButton);
    EXPECT_FALSE(window->sidebarHidden());
}

TEST(SidebarDividerWidth, ClampsStartPlusTranslation) {
    struct Case {
        double start, translation, expected;
    };
    // The width is start plus translation clamped to 200..480: 290 + 30 = 320, 100 + 5 = 105 rises
    // to 200, and 900 − 10 = 890 falls to 480.
    for (const auto& [start, translation, expected] :
        {Case{290, 30, 320}, Case{290, -1000, 200}, Case{290, 1000, 480}, Case{200, 0, 200},
            Case{480, 0, 480}, Case{100, 5, 200}, Case{900, -10, 480}})
        EXPECT_EQ(SidebarDivider::clampedWidth(start, translation), expected)
            << start << " + " << translation;
}

TEST_F(MainWindowLayout, DraggingTheDividerResizesWithinLimitsAndAClickCollapses) {
    // The divider moves under the pointer, so events carry fixed screen positions.
    auto* divider = window->divider();
    // One fixed global press point; each event maps it into wherever the divider is at that
    // moment.
    const auto press = divider->mapToGlobal(divider->rect().center());
    const auto send = [&](QEvent::Type type, QPoint global) {
        // A release carries no held buttons, while the press and the moves hold the left button.
        QMouseEvent event(type, divider->mapFromGlobal(global), global, Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(divider, &event);
    };
    send(QEvent::MouseButtonPress, press);
    send(QEvent::MouseMove, press + QPoint(1, 0));
    EXPECT_FALSE(divider->isDragging()) << "under 2 pixels is no drag";
    // Far left and far right pin the width at the two limits.
    send(QEvent::MouseMove, press - QPoint(1000, 0));
    EXPECT_TRUE(divider->isDragging());
    EXPECT_EQ(window->sidebarWidth(), 200);
    send(QEvent::MouseMove, press + QPoint(1000, 0));
    EXPECT_EQ(window->sidebarWidth(), 480);
    // Back inside the range the width follows the pointer from where it is.
    send(QEvent::MouseMove, press + QPoint(40, 0));
    // 290 + 40 = 330: the width follows the offset from the press, not the last clamped value.
    EXPECT_EQ(window->sidebarWidth(), 330);
    send(QEvent::MouseButtonRelease, press + QPoint(40, 0));
    EXPECT_FALSE(divider->isDragging());
    EXPECT_FALSE(window->sidebarHidden()) << "a drag is no click";
    EXPECT_EQ(window->sidebar()->width(), 330);
    // After the release the divider is centred on the new width, and the width is stored in
    // QSettings.
    EXPECT_EQ(divider->geometry().center().x(), 330);
    EXPECT_EQ(QSettings().value("sidebarWidth").toDouble(), 330);

    // A click without movement hides the sidebar.
    QTest::mouseClick(window->divider(), Qt::LeftButton, {}, window->divider()->rect().center());
    EXPECT_TRUE(window->sidebarHidden());
}

TEST_F(MainWindowLayout, ChangingTheInterfaceLanguageRebuildsTheContent) {
    // QPointer becomes null once the old sidebar is deleted.
    const QPointer<SidebarView> before = window->sidebar();
    EXPECT_EQ(topBarsBuilt, 1);
    // A config change other than the language keeps every view, including the sidebar.
    state->updateConfig([](AppConfig& config) { config.trash.reset(); });
    EXPECT_EQ(window->sidebar(), before.data()) << "other changes keep every view";

    InterfaceLanguage english("en");
    // A language change rebuilds the content: the old sidebar goes and the top-bar factory runs a
    // second time.
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    EXPECT_TRUE(before.isNull());
    EXPECT_NE(window->sidebar(), nullptr);
    EXPECT_EQ(topBarsBuilt, 2);
    EXPECT_TRUE(window->topBar()->isVisible());
}

// The topic's sheet stays open over the window and speaks the language chosen meanwhile, in
// either direction; what it edits is still stored.
TEST_F(MainWindowLayout, ProjectSettingsSheetFollowsTheInterfaceLanguage) {
    // editProject opens the window's project sheet for alfa.
    state->editProject(QStringLiteral("alfa"));
    const QPointer<ProjectSettingsSheet> sheet = window->projectSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    const Text title{"Ustawienia tematu", "Topic settings"};
    const std::initializer_list<Text> texts{{"Nazwa", "Name"}, {"Repozytorium", "Repository"},
        {"Analiza AI", "AI analysis"}, {"Folder notatek w repo", "Notes folder in the repo"},
        {"Wybierz…", "Choose…"}, {"Gotowe", "Done"}};
    // English first, then Polish, each on the same open sheet.
    for (const bool polish : {false, true}) {
        SCOPED_TRACE(polish ? "Polish" : "English");
        chooseInterfaceLanguage(*state, polish);
        ASSERT_EQ(window->projectSheet(), sheet.data()) << "the sheet stays open";
        ASSERT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowTitle(), QString::fromUtf8(polish ? title.polish : title.english));
        // Widgets put into a shown window show from the event loop.
        const auto done = QString::fromUtf8(polish ? "Gotowe" : "Done");
        // Waits up to TestDesktop::patienceMs for the Done text to show before the full check.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return shownTexts(*sheet, *sheet).contains(done); }, TestDesktop::patienceMs));
        const auto shown = shownTexts(*sheet, *sheet);
        // Each text shows in the chosen language, and its counterpart in the other language is
        // absent.
        for (const auto& text : texts) {
            EXPECT_TRUE(shown.contains(QString::fromUtf8(polish ? text.polish : text.english)))
                << text.polish;
            EXPECT_FALSE(shown.contains(QString::fromUtf8(polish ? text.english : text.polish)))
                << text.polish;
        }
    }
    ASSERT_TRUE(sheet->form());
    auto* name = sheet->form()->nameField();
    name->setFocus();
    name->selectAll();
    // The typed name reaches the stored project while the sheet is still open.
    QTest::keyClicks(name, QStringLiteral("Alfa 2"));
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, QStringLiteral("Alfa 2"));
    // Return closes the sheet and ends editing; the QPointer is null if the sheet was deleted.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible()) << "Return still closes it";
    EXPECT_FALSE(state->editing.project);
}

// Every text a sheet shows: its title, labels, buttons and the hints of its fields.
QStringList sheetTexts(const QDialog& sheet) {
    // Unlike shownTexts, hidden widgets count too, and the placeholder hints of line and text
    // edits are included.
    QStringList texts{sheet.windowTitle()};
    for (auto* label : sheet.findChildren<QLabel*>())
        texts.append(label->text());
    for (auto* button : sheet.findChildren<QPushButton*>())
        texts.append(button->text());
    for (auto* field : sheet.findChildren<QLineEdit*>())
        texts.append(field->placeholderText());
    for (auto* field : sheet.findChildren<QTextEdit*>())
        texts.append(field->placeholderText());
    return texts;
}

// Types "Kuchnia" over what the sheet's text field holds; then tells what the field holds. Empty
// when the sheet has no field.
std::function<QString()> typeKuchniaInto(QDialog& sheet) {
    // A line edit is preferred over a text edit. Only the line edit is cleared, so typing into a
    // text edit adds to what it already holds.
    auto* line = sheet.findChild<QLineEdit*>();
    auto* text = sheet.findChild<QTextEdit*>();
    QWidget* field = line ? static_cast<QWidget*>(line) : text;
    if (!field)
        return {};
    field->setFocus();
    if (line)
        line->clear();
    QTest::keyClicks(field, QStringLiteral("Kuchnia"));
    // The reader keeps raw pointers, so it must be called only while the sheet is alive.
    return [line, text] { return line ? line->text() : text->toPlainText(); };
}

// A sheet open over the page or the sidebar when the language changes stays open with what was
// typed into it and speaks the new language, in either direction; its answer still reaches the
// library, and the content it was opened from goes once it closes.
TEST_F(MainWindowLayout, SheetsOverTheContentFollowTheInterfaceLanguage) {
    const auto itemPage = [&](const char* id) {
        state->setNav(Nav::item(QString::fromLatin1(id)));
        // The cast gives nullptr when the current page is not an item page.
        return qobject_cast<ItemPage*>(window->pageStack()->currentPage());
    };
    const auto topicNamed = [&](const QString& name) {
        const auto& topics = state->config.projects;
        return std::any_of(topics.cbegin(), topics.cend(),
            [&](const Project& topic) { return topic.name == name; });
    };
    const struct {
        const char* name;
        std::function<QDialog*()> open;
        std::function<bool()> answered; // once "Kuchnia" typed into it is confirmed
        QList<Text> texts;
    } sheets[] = {
        {"rename",
            [&]() -> QDialog* {
                // Renaming topic beta from the sidebar; the dialog is the sidebar's renameSheet.
                window->sidebar()->rename(RenameTarget::project(QStringLiteral("beta")));
                return window->sidebar()->renameSheet();
            },
            [&] { return state->project(QStringLiteral("beta"))->name == u"Kuchnia"; },
            {{"Nazwa tematu", "Topic name"}, {"Nazwa", "Name"}, {"Anuluj", "Cancel"},
                {"Zapisz", "Save"}}},
        {"new topic",
            [&]() -> QDialog* {
                auto* card = itemPage("i-inbox1")->assignCard();
                // The assignment card asks for a new topic's name in a NamePrompt child of its
                // own.
                card->askNewTopic(QString());
                return card->findChild<NamePrompt*>();
            },
            [&] { return topicNamed(QStringLiteral("Kuchnia")); },
            {{"Nowy temat", "New topic"}, {"Nazwa tematu", "Topic name"}, {"Anuluj", "Cancel"},
                {"Utwórz", "Create"}}},
        {"description",
            [&]() -> QDialog* {
                auto* page = itemPage("i-inbox2");
                // i-inbox2's description sheet, whose field starts empty, so after typing it holds
                // exactly "Kuchnia".
                page->openNoteSheet();
                return static_cast<QDialog*>(page->noteSheet());
            },
            [&] { return state->item(QStringLiteral("i-inbox2"))->meta.userNote == u"Kuchnia"; },
            {{"Opis", "Description"}, {"Gotowe", "Done"},
                {"Dodaj opis — czego dotyczy, od kogo, co ważne…",
                    "Add a description — what it's about, who it's from, what matters…"}}},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Each sheet is opened and typed into, then kept open through both language switches
        // before it is accepted.
        const QPointer<QDialog> shown = sheet.open();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.data()));
        const auto typed = typeKuchniaInto(*shown);
        ASSERT_TRUE(typed);
        // The sidebar's parent stands for the whole content; a rebuild gives the sidebar a new
        // parent.
        const QPointer<QWidget> content = window->sidebar()->parentWidget();
        for (const bool polish : {false, true}) {
            SCOPED_TRACE(polish ? "Polish" : "English");
            // Each switch builds a new content, while the old one stays alive as long as its sheet
            // is open.
            chooseInterfaceLanguage(*state, polish);
            ASSERT_TRUE(shown && shown->isVisible()) << "the sheet stays open";
            EXPECT_NE(window->sidebar()->parentWidget(), content.data()) << "a new content";
            EXPECT_TRUE(content) << "the content the sheet belongs to stays while it is open";
            // All of the sheet's texts, visible or not, must be in the new language only.
            const auto texts = sheetTexts(*shown);
            for (const auto& text : sheet.texts) {
                EXPECT_TRUE(texts.contains(QString::fromUtf8(polish ? text.polish : text.english)))
                    << text.polish;
                EXPECT_FALSE(texts.contains(QString::fromUtf8(polish ? text.english : text.polish)))
                    << text.polish;
            }
        }
        EXPECT_EQ(typed(), QStringLiteral("Kuchnia")) << "what was typed stays";
        // Accepting sends the answer to the library; the old content goes once the sheet has
        // closed.
        shown->accept();
        EXPECT_EVENTUALLY(sheet.answered(), 5000);
        EXPECT_EVENTUALLY(!content, 5000) << "the content goes once the sheet closes";
    }
}

// Run from either interface language to the other.
class SheetsAcrossTheLanguageSwitch : public MainWindowLayout,
                                      public ::testing::WithParamInterface<bool> { };

// A sheet answered after the language changed acts on what is stored then, not on what its page
// read when it opened, and its result shows on the page built at the change: the speaker named
// there is named on the new page and stays when the other speaker is named on it; a topic or
// group made from the assignment card is selected on the new card; a description or a topic's
// name given there is stored beside what changed meanwhile and shows.
TEST_P(SheetsAcrossTheLanguageSwitch, AnswersActOnCurrentDataAndShowOnTheNewPage) {
    // true starts in Polish and switches to English; false goes the other way.
    const bool from = GetParam();
    const auto currentPage
        = [&] { return qobject_cast<ItemPage*>(window->pageStack()->currentPage()); };
    const auto itemPage = [&](const char* id) {
        state->setNav(Nav::item(QString::fromLatin1(id)));
        settleBackgroundWork();
        return currentPage();
    };
    const auto transcript = [&]() -> TranscriptSection* {
        auto* page = currentPage();
        return page ? page->findChild<TranscriptSection*>() : nullptr;
    };
    const auto speakerShown = [&](qsizetype line) {
        auto* section = transcript();
        // Returns an empty string when there is no transcript section or the line is out of range,
        // so polled predicates never read a missing row.
        return section && line < section->rows()->rows().size()
            ? section->rows()->rows()[line].speaker.value_or(QString())
            : QString();
    };
    const auto groupNamed = [&](const char* projectId, const QString& name) {
        const auto topic = state->project(QString::fromLatin1(projectId));
        // A topic without groups (nullopt) counts as having none; returns the id of the first
        // group with that name.
        for (const auto& group : topic->groups.value_or(QList<ItemGroup>{}))
            if (group.name == name)
                return std::optional(group.id);
        return std::optional<QString>();
    };
    const auto topicNamed = [&](const QString& name) {
        for (const auto& topic : state->config.projects)
            if (topic.name == name)
                return std::optional(topic.id);
        return std::optional<QString>();
    };
    const auto cardTarget = [&] {
        auto* page = currentPage();
        // nullopt when neither an item page nor its assignment card is shown.
        return page && page->assignCard() ? page->assignCard()->target() : std::nullopt;
    };
    const auto sidebarTitle = [&](const QString& key) {
        // Sidebar keys are prefixed: "p:" for a topic and "g:" for a group, as used below.
        return window->sidebar()->model().indexOf(key).data().toString();
    };

    // A call with two speakers, neither named yet.
    const auto callFolder = state->item(QStringLiteral("i-beta"))->folder();
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/i-beta/transcript.srt"),
        "1\n00:00:01,000 --> 00:00:03,000\nDzień dobry.\n\n"
        "2\n00:00:04,000 --> 00:00:06,000\nDzień dobry, słucham.\n");
    TestHome::writeFile(QStringLiteral("Vessamoor/sessions/i-beta/speakers.json"),
        R"({"segments":["me","them"],"names":{}})");
    const auto askSpeaker = [&](const char* label) -> QDialog* {
        auto* section = transcript();
        if (!section)
            return nullptr;
        // Emits renameRequested for the label as the transcript rows would; the section then holds
        // a NamePrompt child to return.
        emit section->rows()->renameRequested(QString::fromLatin1(label));
        return section->findChild<NamePrompt*>();
    };

    const struct {
        const char* name;
        std::function<QDialog*()> open;
        std::function<void()> meanwhile; // a change made elsewhere while the sheet is open
        std::function<bool()> stored; // once "Kuchnia" typed into it is confirmed
        std::function<bool()> shown; // on the content built at the change
        std::function<void()> then = {}; // more on that content
        std::function<bool()> before = {}; // what that content shows before the answer
    } sheets[] = {
        {"speaker name",
            [&] {
                itemPage("i-beta");
                return askSpeaker("them");
            },
            {},
            [&] {
                // Only them is named in the speakers file.
                return Speakers::load(callFolder.dir)->names
                    == QMap<QString, QString>{{"them", "Kuchnia"}};
            },
            [&] { return speakerShown(1) == u"Kuchnia"; },
            [&] {
                // The new page offers the name given, and naming the other speaker keeps it.
                const QPointer<QDialog> again = askSpeaker("them");
                ASSERT_TRUE(again);
                EXPECT_EQ(again->findChild<QLineEdit*>()->text(), QStringLiteral("Kuchnia"));
                again->reject();
                settleEvents(); // the closed alert goes
                const QPointer<QDialog> me = askSpeaker("me");
                ASSERT_TRUE(me);
                EXPECT_EQ(me->findChild<QLineEdit*>()->text(), QString());
                me->findChild<QLineEdit*>()->setText(QStringLiteral("Zofia"));
                me->accept();
                // Naming me on the new page keeps them's name in the file, and both names show.
                EXPECT_EQ(Speakers::load(callFolder.dir)->names,
                    (QMap<QString, QString>{{"me", "Zofia"}, {"them", "Kuchnia"}}));
                EXPECT_EQ(speakerShown(0), QStringLiteral("Zofia"));
                EXPECT_EQ(speakerShown(1), QStringLiteral("Kuchnia"));
            },
            [&] { return speakerShown(1) == said(!from, "Rozmówca", "Other party"); }},
        {"new topic from the card",
            [&]() -> QDialog* {
                auto* card = itemPage("i-inbox1")->assignCard();
                card->askNewTopic(QString());
                return card->findChild<NamePrompt*>();
            },
            {}, [&] { return topicNamed(QStringLiteral("Kuchnia")).has_value(); },
            [&] {
                const auto made = topicNamed(QStringLiteral("Kuchnia"));
                // The new topic is selected on the card built at the change, with no group.
                return made && cardTarget() == Place{*made, std::nullopt};
            }},
        {"new group from the card",
            [&]() -> QDialog* {
                auto* card = itemPage("i-inbox1")->assignCard();
                card->askNewGroup(QStringLiteral("alfa"), QString());
                return card->findChild<NamePrompt*>();
            },
            {}, [&] { return groupNamed("alfa", QStringLiteral("Kuchnia")).has_value(); },
            [&] {
                const auto made = groupNamed("alfa", QStringLiteral("Kuchnia"));
                // The new group is selected within alfa on the new card.
                return made && cardTarget() == Place{QStringLiteral("alfa"), made};
            }},
        {"description",
            [&] {
                auto* page = itemPage("i-inbox2");
                page->openNoteSheet();
                return static_cast<QDialog*>(page->noteSheet());
            },
            [&] {
                // The title changes while the description sheet is open.
                state->setTitle(
                    QStringLiteral("Telefon od Anny"), *state->item(QStringLiteral("i-inbox2")));
            },
            [&] {
                const auto meta = state->item(QStringLiteral("i-inbox2"))->meta;
                // Both the typed description and the title set meanwhile are stored; the answer
                // does not write back a copy read when the sheet opened.
                return meta.userNote == u"Kuchnia" && meta.title == u"Telefon od Anny";
            },
            [&] {
                auto* page = currentPage();
                return page && page->noteField()->text() == u"Kuchnia";
            }},
        {"rename",
            [&]() -> QDialog* {
                window->sidebar()->rename(RenameTarget::project(QStringLiteral("beta")));
                return window->sidebar()->renameSheet();
            },
            [&] { state->setAIMode(AIMode::claude, QStringLiteral("beta")); },
            [&] {
                const auto topic = state->project(QStringLiteral("beta"));
                return topic->name == u"Kuchnia" && topic->aiMode == AIMode::claude;
            },
            [&] { return sidebarTitle(QStringLiteral("p:beta")) == u"Kuchnia"; }},
        {"new group in the sidebar",
            [&]() -> QDialog* {
                // A new group in gamma, named through the sidebar's rename sheet.
                window->sidebar()->newGroup(Nav::project(QStringLiteral("gamma")), true);
                return window->sidebar()->renameSheet();
            },
            {}, [&] { return groupNamed("gamma", QStringLiteral("Kuchnia")).has_value(); },
            [&] {
                const auto made = groupNamed("gamma", QStringLiteral("Kuchnia"));
                return made && sidebarTitle(QStringLiteral("g:") + *made) == u"Kuchnia";
            }},
    };
    for (const auto& sheet : sheets) {
        SCOPED_TRACE(sheet.name);
        // Each sheet starts from the from language, so every entry crosses the switch in the same
        // direction.
        chooseInterfaceLanguage(*state, from);
        settleBackgroundWork();
        const QPointer<QDialog> shown = sheet.open();
        ASSERT_TRUE(shown);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(shown.data()));
        const auto typed = typeKuchniaInto(*shown);
        ASSERT_TRUE(typed);
        // The change made elsewhere happens while the sheet is open, before the switch.
        if (sheet.meanwhile)
            sheet.meanwhile();

        const QPointer<QWidget> content = window->sidebar()->parentWidget();
        chooseInterfaceLanguage(*state, !from);
        // The switch rebuilds the content, and the sheet must stay visible on the old one.
        ASSERT_NE(window->sidebar()->parentWidget(), content.data()) << "a new content";
        ASSERT_TRUE(shown && shown->isVisible()) << "the sheet stays open";
        // The new content has read what it shows before the answer comes.
        settleBackgroundWork();
        if (sheet.before) {
            EXPECT_TRUE(sheet.before());
        }
        // The answer is stored by the time accept returns, whereas showing it on the new content
        // is awaited.
        shown->accept();
        EXPECT_TRUE(sheet.stored());
        EXPECT_EVENTUALLY(sheet.shown(), 5000);
        EXPECT_EVENTUALLY(!content, 5000) << "the content goes once the sheet closes";
        if (sheet.then)
            sheet.then();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, SheetsAcrossTheLanguageSwitch, ::testing::Bool(), [](const auto& info) {
        // Names each direction after its start and end language.
        return std::string(info.param ? "PolishToEnglish" : "EnglishToPolish");
    });

TEST_F(MainWindowLayout, ProjectSettingsSheetStoresEachEditAndClosesWithReturn) {
    EXPECT_FALSE(window->projectSheet());
    state->editProject(QStringLiteral("alfa"));
    const QPointer<ProjectSettingsSheet> sheet = window->projectSheet();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
    // The sheet opens 560 pixels wide.
    EXPECT_EQ(sheet->width(), 560);
    ASSERT_TRUE(sheet->form());
    Snapshot::save(sheet->grab().toImage(), QStringLiteral("project_settings_sheet"));

    // Each edit is in the sidebar and in config.json while the sheet is still open.
    auto* name = sheet->form()->nameField();
    name->setFocus();
    name->selectAll();
    // The trailing space is dropped both in the sidebar and in config.json, while the sheet is
    // still open.
    QTest::keyClicks(name, QStringLiteral("Alfa 2 "));
    EXPECT_EQ(window->sidebar()->model().indexOf(QStringLiteral("p:alfa")).data().toString(),
        QStringLiteral("Alfa 2"));
    EXPECT_TRUE(FileIO::readBytes(Paths::config())->contains("\"Alfa 2\""))
        << "stored without the trailing space";

    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_FALSE(state->editing.project);
    EXPECT_EQ(state->project(QStringLiteral("alfa"))->name, QStringLiteral("Alfa 2"));
}

// A topic just added ("+" beside "Tematy") opens its sheet with the name "Nowy temat" selected in
// the field that has the keyboard: typing names it.
TEST_F(MainWindowLayout, ANewTopicIsNamedByTypingOverItsName) {
    // addProject creates a topic and opens its sheet; the name field gets focus from the event
    // loop, hence the wait.
    state->addProject();
    const QPointer<ProjectSettingsSheet> sheet = window->projectSheet();
    ASSERT_TRUE(sheet && sheet->form());
    const auto topic = sheet->projectId();
    auto* name = sheet->form()->nameField();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == name; }, 20000));
    EXPECT_EQ(name->selectedText(), QStringLiteral("Nowy temat"));

    // Typing over the selection replaces the whole name.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Remont kuchni"));
    EXPECT_EQ(state->project(topic)->name, QStringLiteral("Remont kuchni"));
    sheet->accept();
}

// The editor is shown whole, without a scroll bar, while the window has room for it.
TEST_F(MainWindowLayout, ProjectSettingsSheetFitsItsEditorWhereTheWindowHasRoom) {
    // The sheet counts as scrolling when its scroll area's vertical range is above zero.
    const auto scrolls = [](ProjectSettingsSheet& sheet) {
        const auto* scroll = sheet.findChild<QScrollArea*>();
        return scroll->verticalScrollBar()->maximum() > 0;
    };
    Snapshot::Sheet pictures;
    for (const char* language : {"pl", "en"}) {
        state->updateConfig(
            [&](AppConfig& config) { config.uiLanguage = QString::fromLatin1(language); });
        // Across both languages, both window sizes and both AI modes, the editor shows whole and
        // the sheet stays within the window's height.
        for (const auto size : {MainWindow::defaultWindowSize, MainWindow::minimumWindowSize}) {
            window->resize(size);
            for (const auto mode : {AIMode::claude, AIMode::off}) {
                state->setAIMode(mode, QStringLiteral("alfa"));
                ProjectSettingsSheet sheet(
                    *state, {.projectId = QStringLiteral("alfa")}, window.get());
                sheet.show();
                ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
                EXPECT_FALSE(scrolls(sheet)) << language << " " << size.height();
                EXPECT_LE(sheet.height(), window->height()) << language;
                if (mode == AIMode::claude && size == MainWindow::minimumWindowSize)
                    pictures.add(QStringLiteral("topic settings (%1)").arg(language), &sheet);
            }
        }
    }
    // The language is reset so the low window's sheet uses the default language.
    state->updateConfig([](AppConfig& config) { config.uiLanguage.reset(); });
    // A window too low for it keeps the sheet inside and scrolls the editor.
    QWidget low;
    low.resize(600, 300);
    ProjectSettingsSheet sheet(*state, {.projectId = QStringLiteral("alfa")}, &low);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_LE(sheet.height(), low.height());
    EXPECT_TRUE(scrolls(sheet));
    pictures.save(QStringLiteral("project_settings_sheet_fit"));
}

// A mode chosen in the open sheet sizes it as it opens in that mode: the longer explanation
// of Claude's mode is shown whole, without a scroll bar, where the window has room.
TEST_F(MainWindowLayout, ProjectSettingsSheetFollowsTheAIModeChosenInIt) {
    const auto openSheet = [&](const QString& topic) {
        state->editProject(topic);
        auto* sheet = window->projectSheet();
        EXPECT_TRUE(sheet && QTest::qWaitForWindowExposed(sheet));
        return sheet;
    };
    const auto scrolls = [](const ProjectSettingsSheet& sheet) {
        return sheet.findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0;
    };
    // A topic created with an empty name, checked beside alfa.
    const auto newTopic = state->createProject(QString());
    for (const auto size : {QSize(1280, 720), QSize(1600, 1000)}) {
        window->resize(size);
        for (const auto& topic : {QStringLiteral("alfa"), newTopic}) {
            SCOPED_TRACE(QStringLiteral("%1 at %2").arg(topic).arg(size.height()).toStdString());
            // The sheet's height when opened already in each mode.
            std::map<AIMode, int> heightWhenOpened;
            for (const auto mode : {AIMode::claude, AIMode::off}) {
                state->setAIMode(mode, topic);
                auto* opened = openSheet(topic);
                heightWhenOpened[mode] = opened->height();
                EXPECT_FALSE(scrolls(*opened));
                opened->reject();
            }
            auto* sheet = openSheet(topic);
            // Switching mode inside the sheet, there and back, must give the height the sheet has
            // when opened in that mode, with no scroll bar.
            for (const auto mode : {AIMode::claude, AIMode::off, AIMode::claude}) {
                QTest::mouseClick(sheet->form()->aiModeSegment(mode), Qt::LeftButton);
                ASSERT_EQ(state->project(topic)->aiMode, mode);
                EXPECT_FALSE(scrolls(*sheet)) << int(mode);
                EXPECT_EQ(sheet->height(), heightWhenOpened[mode]) << int(mode);
            }
            sheet->reject();
        }
    }
}

TEST_F(MainWindowLayout, ProjectSettingsSheetOfAMissingTopicOnlyCloses) {
    state->editProject(QStringLiteral("gamma"));
    ASSERT_TRUE(window->projectSheet());
    // Trashing the topic keeps the sheet open but drops its editor.
    state->trashProject(QStringLiteral("gamma"));
    ASSERT_TRUE(window->projectSheet());
    EXPECT_FALSE(window->projectSheet()->form()) << "the editor goes with its topic";
    window->projectSheet()->accept();
    EXPECT_FALSE(state->editing.project);

    // An unknown id also opens a sheet, but without an editor.
    state->editProject(QStringLiteral("no-such-topic"));
    ASSERT_TRUE(window->projectSheet());
    EXPECT_FALSE(window->projectSheet()->form());
    // Asking for another topic replaces the sheet.
    state->editProject(QStringLiteral("beta"));
    EXPECT_EQ(window->projectSheet()->projectId(), QStringLiteral("beta"));
    EXPECT_TRUE(window->projectSheet()->form());
    window->projectSheet()->reject();
    EXPECT_FALSE(state->editing.project);
}

TEST_F(MainWindowLayout, Snapshots) {
    // Pictures of the window on topic alfa with the sidebar shown, then hidden, then in English.
    state->setNav(Nav::project(QStringLiteral("alfa")));
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window"));
    window->setSidebarHidden(true);
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window_sidebar_hidden"));
    window->setSidebarHidden(false);

    InterfaceLanguage english("en");
    state->updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    Snapshot::save(window->grab().toImage(), QStringLiteral("main_window_english"));
}

} // namespace
