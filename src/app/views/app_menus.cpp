#include "app/views/app_menus.h"

#include <QMainWindow>
#include <QMenuBar>

#include "app/updater.h"
#include "appstate/app_state.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"

namespace AppMenus {

void install(QMainWindow& window, AppState& state, Updater& updater,
    const std::function<void()>& openSettings) {
    auto* bar = window.menuBar();
    auto* app = bar->addMenu(QStringLiteral("Vessamoor"));
    app->addAction(L(QStringLiteral("Sprawdź aktualizacje…")), &updater, &Updater::checkForUpdates);
    app->addAction(L(QStringLiteral("Ustawienia…")), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        &window, openSettings);

    auto* file = bar->addMenu(L(QStringLiteral("Plik")));
    file->addAction(L(QStringLiteral("Nowa notatka / Zakończ")), QKeySequence(Qt::CTRL | Qt::Key_N),
        &state, [&state] {
            if (state.recording.isRecording)
                state.stopNote();
            else
                state.startNote(false);
        });
    file->addAction(L(QStringLiteral("Dodaj materiał…")), QKeySequence(Qt::CTRL | Qt::Key_I),
        &window, [&state, &window] { ImportPanels::importViaPanel(state, &window); });
    file->addAction(L(QStringLiteral("Wklej do bieżącej strony")),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), &state,
        [&state] { state.pasteFromClipboard(); });
    file->addAction(
        L(QStringLiteral("Zapytaj…")), QKeySequence(Qt::CTRL | Qt::Key_K), &state, [&state] {
            state.setNav(Nav::home());
            emit state.askFocusRequested();
        });
}

} // namespace AppMenus
