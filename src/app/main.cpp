#include <cstdio>

#include <QApplication>
#include <QScopeGuard>

#include "app/app_identity.h"
#include "app/app_quit.h"
#include "app/batch_modes.h"
#include "app/incoming_links.h"
#include "app/launch.h"
#include "app/model_downloader.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "app/views/app_menus.h"
#include "app/views/app_services.h"
#include "app/views/broken_config_notice.h"
#include "app/views/error_dialog.h"
#include "app/views/onboarding_sheet.h"
#include "app/views/settings_window.h"
#include "appstate/app_state.h"
#include "capture/views/sound_effects.h"
#include "itempage/playback_backend.h"
#include "look/keyboard_hand_back.h"
#include "look/keyboard_loan.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "look/window_placement.h"
#include "mainwindow/main_window.h"
#include "mainwindow/top_bar.h"
#include "platform/termination_signals.h"
#include "platform/xdg_base_dirs.h"
#include "processing/account.h"
#include "processing/claude_code.h"

int main(int argc, char* argv[]) {
    // Before Qt or any child reads them: a relative base folder would be taken from the working
    // folder.
    XdgBaseDirs::dropRelative();
    // Batch modes run before any window and without a display.
    if (const auto status = BatchModes::run(argc, argv))
        return *status;

    QApplication app(argc, argv);
    AppIdentity::apply();
    chooseMediaBackend();
    const auto arguments = QApplication::arguments().mid(1);

    // A start while the running instance quits waits for it, then opens the window.
    SingleInstance instance;
    switch (instance.start(arguments)) {
    case SingleInstance::Start::claimed:
        break;
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::noAnswer:
        std::fputs("Vessamoor is already running but does not answer.\n", stderr);
        return 1;
    }

    // A logout, a shutdown or Ctrl+C in a terminal quits as Ctrl+Q does, so a running recording
    // is finished and saved first.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &app, &AppQuit::now);
    QObject::connect(new QuitKey(app), &QuitKey::pressed, &app, &AppQuit::now);
    // Fields that save as the windows go, after the loop, log a failure then rather than ask.
    AppQuit::followLoopOf(app);
    // Also with no window manager, the keyboard follows the windows and dialogs as they close.
    new KeyboardHandBack(app);

    Theme::registerFonts();
    Theme::apply(app);
    QApplication::setWindowIcon(VessamoorMark::appIcon());
    SoundEffects::install();

    // The window shows at once; its lists fill when the item folders are read.
    AppState state(AppState::FirstLoad::inBackground);
    installErrorDialog(state);
    // Before any window: Qt's stock dialogs and messages speak the interface language.
    QtTranslations qtTexts;
    qtTexts.follow(state);
    // Usage reports count the loaded items, and only while the state object exists.
    Account::shared().setSessionsSource([&state] { return state.sessions; });
    const auto unhook = qScopeGuard([] { Account::shared().setSessionsSource({}); });

    // Once the windows are gone, answers and translations of Claude Code still running end with
    // everything they started.
    const auto endRuns = qScopeGuard(&ClaudeCode::endRunsForQuit);

    MainWindow window(state, Account::shared());
    window.setTopBar([](AppState& shown) {
        auto* bar = new TopBar(shown);
        QObject::connect(bar, &TopBar::settingsRequested, bar,
            [&shown] { SettingsWindow::open(shown, Account::shared()); });
        return bar;
    });
    // Closing the window keeps recordings and processing going; a new start brings it back,
    // Ctrl+Q quits.
    QApplication::setQuitOnLastWindowClosed(false);
    window.show();
    OnboardingSheet::attach(&window, state, ModelDownloader::shared());
    // Over the welcome sheet, which a lost configuration brings back.
    BrokenConfigNotice::show(state, &window);

    // A later start or a followed link: the user turns to the application.
    QObject::connect(&state, &AppState::activationRequested, &window, [&window] {
        KeyboardLoan::shared().userTurnedHere();
        WindowPlacement::bringForward(window);
    });
    QObject::connect(&instance, &SingleInstance::received, &state,
        [&state](const QStringList& given) { IncomingLinks::handle(given, state); });
    // What follows looks at the items: links may point at one.
    QObject::connect(
        &state, &AppState::loadFinished, &state,
        [&state, arguments] {
            for (const auto& link : IncomingLinks::find(arguments))
                IncomingLinks::open(link, state);
            state.finishInterruptedRecordings();
            state.resumeImportsCutShort();
            state.tidyLeftovers();
        },
        Qt::SingleShotConnection);

    AppServices services(state, window, AppServices::updaterStarts(arguments));
    AppMenus::install(window, state, services.updater(),
        [&state] { SettingsWindow::open(state, Account::shared()); });
    Launch::finish(services);
    return QApplication::exec();
}
