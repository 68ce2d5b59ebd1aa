/*
 * Fills an item's context menu. Most entries go through onItem, which looks the item up again by
 * its folder when the entry is chosen, so they act on the item's current state and do nothing once
 * it is gone. Enabled states come from the item as it was when the menu opened. The busy check is
 * repeated when an entry is chosen.
 */
#include "mainwindow/item_menu.h"

#include <functional>
#include <optional>

#include <QMenu>
#include <QPointer>

#include "appstate/app_state.h"
#include "appstate/views/audio_save_dialog.h"
#include "appstate/views/import_panels.h"
#include "library/localization.h"
#include "look/destructive_action.h"
#include "mainwindow/move_menu.h"
#include "mainwindow/place_entries.h"

namespace ItemMenu {
namespace {

// Recording, still being processed or waiting to be finished: neither analysed again nor
// trashed.
bool isBusy(SessionStatus status) {
    return status == SessionStatus::recording || status == SessionStatus::transcribing
        || status == SessionStatus::analyzing || status == SessionStatus::waitingForSpace;
}

} // namespace

void addEntries(QMenu& menu, AppState& state, const SessionItem& item) {
    const auto id = item.id;
    const auto folder = item.folder();
    const auto place = Nav::item(id);
    // The dialogs of the entries belong to the window the menu was opened from.
    const QPointer<QWidget> owner = menu.parentWidget() ? menu.parentWidget()->window() : nullptr;
    // Runs `act` on the item as it is when the entry is chosen, while it is in the same folder.
    const auto onItem = [&state, folder](std::function<void(const SessionItem&)> act) {
        return [&state, folder, act = std::move(act)] {
            if (const auto current = state.item(folder))
                act(*current);
        };
    };

    // Only done items with open CRs get this entry. It is enabled only when the item's project has
    // a repoPath.
    if (item.status == SessionStatus::done && !item.openCRs().isEmpty()) {
        const auto owner = state.project(item.meta.projectId);
        auto* implement = menu.addAction(L(QStringLiteral("Wdróż w Claude Code")),
            onItem([&state](const SessionItem& target) { state.implement(target); }));
        implement->setEnabled(owner && owner->repoPath());
    }
    // The note entry goes by id, not through onItem, so it doesn't depend on finding the item by
    // folder.
    menu.addAction(
        item.meta.userNote ? L(QStringLiteral("Edytuj opis…")) : L(QStringLiteral("Dodaj opis…")),
        [&state, id] { state.editNote(id); });
    menu.addAction(
        L(QStringLiteral("Dodaj zrzuty…")), onItem([&state, owner](const SessionItem& target) {
            ImportPanels::pickScreens(state, target, owner);
        }));
    menu.addSeparator();

    MoveMenu::addItemTargets(*menu.addMenu(L(QStringLiteral("Przenieś do"))), state, folder);
    PlaceEntries::addFavorite(menu, state, place);
    PlaceEntries::addCopyLink(menu, place);

    auto* aiMenu = menu.addMenu(L(QStringLiteral("Analiza AI")));
    // nullopt stands for inheriting. The other two entries store off or claude for this item.
    const std::pair<const char*, std::optional<AIMode>> modes[] = {
        {"Dziedzicz", std::nullopt},
        {"🔒 Wyłącz dla tego materiału", AIMode::off},
        {"✦ Włącz dla tego materiału", AIMode::claude},
    };
    for (const auto& [label, mode] : modes) {
        aiMenu->addAction(L(QString::fromUtf8(label)),
            onItem([&state, mode](const SessionItem& target) { state.setAIMode(mode, target); }));
    }

    // Offered only for note and import items that have a recording file.
    if ((item.meta.kind == QLatin1String("note") || item.meta.kind == QLatin1String("import"))
        && state.recordingFile(item)) {
        menu.addAction(L(QStringLiteral("Pobierz nagranie…")),
            onItem([&state, owner](
                       const SessionItem& target) { saveAudioWithDialog(state, target, owner); }));
    }
    menu.addAction(L(QStringLiteral("Pokaż w menedżerze plików")),
        onItem([&state](const SessionItem& target) { state.revealInFileManager(target); }));
    auto* again = menu.addAction(
        L(QStringLiteral("Analizuj ponownie")), onItem([&state](const SessionItem& target) {
            // Checked again when chosen, since the item may have become busy after the menu
            // opened.
            if (!isBusy(target.status))
                state.process(target.folder(), true);
        }));
    again->setEnabled(!isBusy(item.status));
    menu.addSeparator();
    auto* trash = menu.addAction(
        L(QStringLiteral("Przenieś do Kosza")), onItem([&state](const SessionItem& target) {
            if (!isBusy(target.status))
                state.trashItem(target);
        }));
    trash->setEnabled(!isBusy(item.status));
    // Trash is marked as destructive and, like analysing again, is disabled while the item is
    // busy.
    DestructiveAction::mark(*trash);
    menu.addSeparator();
    // The stats entries close the menu, after the last separator.
    PlaceEntries::addStats(menu, state, place);
}

} // namespace ItemMenu
