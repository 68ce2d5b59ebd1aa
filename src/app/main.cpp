#include <cstdio>

#include <QApplication>
#include <QScopeGuard>

#include "app/app_identity.h"
#include "app/batch_modes.h"
#include "app/incoming_links.h"
#include "app/single_instance.h"
#include "app/views/error_dialog.h"
#include "appstate/app_state.h"
#include "capture/views/sound_effects.h"
#include "look/theme.h"
#include "look/vessamoor_mark.h"
#include "mainwindow/main_window.h"
#include "processing/account.h"

int main(int argc, char* argv[]) {
    // Batch modes run before any window and without a display.
    if (const auto status = BatchModes::run(argc, argv))
        return *status;

    QApplication app(argc, argv);
    AppIdentity::apply();
    const auto arguments = QApplication::arguments().mid(1);

    SingleInstance instance;
    if (!instance.claim()) {
        if (instance.handOver(arguments))
            return 0;
        std::fputs("Vessamoor is already running but does not answer.\n", stderr);
        return 1;
    }

    Theme::registerFonts();
    Theme::apply(app);
    QApplication::setWindowIcon(VessamoorMark::appIcon());
    SoundEffects::install();

    AppState state;
    installErrorDialog(state);
    // Usage reports count the loaded items, and only while the state object exists.
    Account::shared().setSessionsSource([&state] { return state.sessions; });
    const auto unhook = qScopeGuard([] { Account::shared().setSessionsSource({}); });

    MainWindow window(state, Account::shared());
    // Closing the window keeps recordings and processing going; a new start brings it back,
    // Ctrl+Q quits.
    QApplication::setQuitOnLastWindowClosed(false);
    window.show();

    const auto openLinks = [](const QStringList& given) {
        for (const auto& link : IncomingLinks::find(given))
            IncomingLinks::open(link);
    };
    QObject::connect(&instance, &SingleInstance::received, &window,
        [&window, openLinks](const QStringList& given) {
            openLinks(given);
            window.showNormal();
            window.raise();
            window.activateWindow();
        });
    openLinks(arguments);
    Account::shared().refreshAndReport();
    return QApplication::exec();
}
