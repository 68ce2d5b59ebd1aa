/*
 * Three helpers, each adding one entry for a place to a given menu. Each lambda holds the place by
 * value. The favourite entry also holds AppState by reference, so the state must outlive the menu.
 */
#include "mainwindow/place_entries.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/plain_text.h"

namespace PlaceEntries {

void addFavorite(QMenu& menu, AppState& state, const Nav& place) {
    // The label is chosen when the menu is built; toggling happens only when the entry is chosen.
    menu.addAction(state.isFavorite(place) ? L(QStringLiteral("Usuń z ulubionych"))
                                           : L(QStringLiteral("Dodaj do ulubionych")),
        [&state, place] { state.toggleFavorite(place); });
}

void addCopyLink(QMenu& menu, const Nav& place) {
    menu.addAction(L(QStringLiteral("Kopiuj link")), [place] {
        // The link is asked for only when the entry is triggered; without one the clipboard keeps
        // what it had.
        if (const auto link = AppState::link(place))
            QGuiApplication::clipboard()->setText(*link);
    });
}

void addStats(QMenu& menu, const AppState& state, const Nav& place) {
    menu.addAction(plainMenuText(state.stats(place)))->setEnabled(false);
}

} // namespace PlaceEntries
