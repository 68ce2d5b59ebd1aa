/*
 * Builds the main window on an AppState with fake recorders, installs the application menus, then
 * presses shortcuts and reads the menu texts. The first test checks Ctrl+, against the settings
 * callback and Ctrl+K against the navigation and the focus request. It then checks that Ctrl+N
 * pressed twice starts a note filed to the inbox and stops it. The second test reads every menu
 * title, entry and shortcut in Polish, switches the interface language to English in the config,
 * and waits for the menus to be rebuilt.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>

#include "app/updater.h"
#include "app/views/app_menus.h"
#include "appstate/app_state.h"
#include "capture/fake_recorders.h"
#include "capture/recording_controller.h"
#include "capture/sounds.h"
#include "library/localization.h"
#include "mainwindow/ask_bar.h"
#include "mainwindow/local_search.h"
#include "mainwindow/main_window.h"
#include "mainwindow/pages/home_page.h"
#include "processing/account.h"
#include "support/eventually.h"
#include "support/library_fixture.h"
#include "support/snapshot.h"

namespace {

TEST(AppMenus, ShortcutsWorkFromTheWindow) {
    Snapshot::useTheme();
    // A no-op player keeps recording cues silent; it is reset at the end of the test.
    Sounds::setPlayer([](Sound) {});
    AppState state;
    state.recordingController().recorders
        = FakeRecorders::recorders(std::make_shared<FakeRecorders::MicControl>());
    // Microphone access is granted up front, so Ctrl+N can start recording at once.
    state.recordingController().recorders.micAccess = [] { return true; };
    Account account;
    MainWindow window(state, account);
    Updater updater(false);
    int settingsOpened = 0;
    AppMenus::install(window, state, updater, [&] { ++settingsOpened; });
    window.show();
    QApplication::setActiveWindow(&window);
    // Key clicks reach the window's shortcuts only once it is the active window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::keyClick(&window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_EQ(settingsOpened, 1);

    // Ask goes home first, then asks for the focus.
    state.setNav(Nav::inbox());
    QSignalSpy focus(&state, &AppState::askFocusRequested);
    // The slot runs during the emission, so it sees the navigation at the moment focus is
    // requested, which must already be home.
    QObject::connect(&state, &AppState::askFocusRequested, &state,
        [&] { EXPECT_EQ(state.nav, Nav::home()) << "home before the focus request"; });
    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(focus.size(), 1);
    // The home page's field may be the ask bar's or the local search's, so either being focused
    // and visible counts.
    const auto homeFieldFocused = [&] {
        auto* home = window.findChild<HomePage*>();
        auto* ask = home ? home->findChild<AskBar*>() : nullptr;
        auto* search = home ? home->findChild<LocalSearch*>() : nullptr;
        auto* focused = QApplication::focusWidget();
        return focused && focused->isVisible()
            && ((ask && focused == ask->field()) || (search && focused == search->field()));
    };
    EXPECT_EVENTUALLY(homeFieldFocused(), 5000) << "the field of the page shown has the focus";

    // A new note while idle starts one filed to the inbox (not the page); again stops it.
    state.setNav(Nav::project(QStringLiteral("p")));
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(state.recording.isRecording);
    // The note goes to the inbox even though a project page is shown.
    EXPECT_EQ(state.recording.item->meta.projectId, kInboxId);
    QSignalSpy recorded(&state, &AppState::noteRecorded);
    QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(state.recording.isRecording);
    // noteRecorded arrives only after the stop completes, so the test waits up to 10 s for it.
    EXPECT_TRUE(recorded.wait(10000));

    Sounds::setPlayer({});
}

// Titles of the menus and of their entries, with each entry's shortcut.
QStringList menuTexts(QMainWindow& window) {
    // Each entry is indented two spaces and followed by " | " and its shortcut, so an entry
    // without a shortcut ends in "| ". Separators are skipped. Every menu bar action is taken to
    // carry a menu.
    QStringList texts;
    for (auto* menu : window.menuBar()->actions()) {
        texts.append(menu->text());
        for (auto* entry : menu->menu()->actions()) {
            if (!entry->isSeparator())
                texts.append(QStringLiteral("  ") + entry->text() + QStringLiteral(" | ")
                    + entry->shortcut().toString());
        }
    }
    return texts;
}

TEST(AppMenus, QuitIsInTheFirstMenuAndTheMenusFollowTheLanguage) {
    Snapshot::useTheme();
    LibraryFixture::writeConfig(LibraryFixture::configWith({})); // a Polish interface
    AppState state;
    Account account;
    MainWindow window(state, account);
    Updater updater(false);
    AppMenus::install(window, state, updater, [] {});

    EXPECT_EQ(menuTexts(window),
        (QStringList{"Vessamoor", "  Sprawdź aktualizacje… | ", "  Ustawienia… | Ctrl+,",
            "  Zakończ Vessamoor | Ctrl+Q", "Plik", "  Nowa notatka / Zakończ | Ctrl+N",
            "  Dodaj materiał… | Ctrl+I", "  Wklej do bieżącej strony | Ctrl+Shift+V",
            "  Zapytaj… | Ctrl+K"}));

    state.updateConfig([](AppConfig& config) { config.uiLanguage = QStringLiteral("en"); });
    // The language change reaches the menus later, so the test waits until "File" shows before
    // comparing.
    EXPECT_TRUE(QTest::qWaitFor([&] { return menuTexts(window).contains("File"); }, 5000));
    EXPECT_EQ(menuTexts(window),
        (QStringList{"Vessamoor", "  Check for updates… | ", "  Settings… | Ctrl+,",
            "  Quit Vessamoor | Ctrl+Q", "File", "  New note / Stop | Ctrl+N",
            "  Add material… | Ctrl+I", "  Paste into the current page | Ctrl+Shift+V",
            "  Ask… | Ctrl+K"}));
    // Exactly two direct menus means the rebuild replaced the Polish menus instead of adding to
    // them.
    EXPECT_EQ(window.menuBar()->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 2)
        << "the old menus are gone";
    // The language setting is cleared so later tests do not start in English.
    UILang::setSetting(QString());
}

} // namespace
