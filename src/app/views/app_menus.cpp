/*
 * Builds the window's menu bar from scratch: an application menu and a file menu whose actions
 * call into the updater, the window or the state. install builds the menus once and then rebuilds
 * them each time the interface language changes.
 */
#include "app/views/app_menus.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include "app/app_quit.h"
#include "app/updater.h"
#include "appstate/app_state.h"
#include "appstate/language_changes.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"

namespace {

void build(QMainWindow& window, AppState& state, Updater& updater,
    const std::function<void()>& openSettings) {
    auto* bar = window.menuBar();
    // clear removes the actions, but menus made by addMenu stay as children of the bar; they are
    // deleted so that rebuilds do not pile up.
    bar->clear();
    qDeleteAll(bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly));

    auto* app = bar->addMenu(QStringLiteral("Vessamoor"));
    app->addAction(L(QStringLiteral("Sprawdź aktualizacje…")), &updater, &Updater::checkForUpdates);
    app->addAction(L(QStringLiteral("Ustawienia…")), QKeySequence(Qt::CTRL | Qt::Key_Comma),
        &window, openSettings);
    app->addSeparator();
    app->addAction(L(QStringLiteral("Zakończ Vessamoor")), QKeySequence(Qt::CTRL | Qt::Key_Q), qApp,
        &AppQuit::now);

    auto* file = bar->addMenu(L(QStringLiteral("Plik")));
    // The same shortcut stops a running recording or otherwise starts one with here set to false.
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
            // The home page is shown first, so the request to focus the ask field reaches that
            // page.
            state.setNav(Nav::home());
            emit state.askFocusRequested();
        });
}

} // namespace

namespace AppMenus {

void install(QMainWindow& window, AppState& state, Updater& updater,
    const std::function<void()>& openSettings) {
    build(window, state, updater, openSettings);
    // The titles are in the interface language: a switch builds the menus again, after the
    // current event, as the control that changed the language may still be inside its signal.
    LanguageChanges::follow(state, window.menuBar(), [&window, &state, &updater, openSettings] {
        // The menu bar is the context, so a queued rebuild is dropped if the bar is destroyed
        // first.
        QTimer::singleShot(0, window.menuBar(), [&window, &state, &updater, openSettings] {
            build(window, state, updater, openSettings);
        });
    });
}

} // namespace AppMenus
