/*
 * Sets or clears the pending requests held in `editing`, and each change emits editingChanged; the
 * opening methods fill a request, while stopEditingProject, noteEditorOpened, noteFieldFocused and
 * placeChosen reset one, so a request stays until its reset is called.
 */
#include "appstate/app_state.h"

void AppState::editProject(const QString& projectId) {
    editing.project = ProjectSheetRequest{.projectId = projectId};
    emit editingChanged();
}

void AppState::stopEditingProject() {
    editing.project.reset();
    emit editingChanged();
}

void AppState::editNote(const QString& itemId) {
    // The item's page is shown before the note request is set, so the request arrives with that
    // page.
    setNav(Nav::item(itemId));
    editing.noteFor = itemId;
    emit editingChanged();
}

void AppState::focusAsk() {
    emit askFocusRequested();
}

void AppState::noteEditorOpened() {
    editing.noteFor.reset();
    emit editingChanged();
}

void AppState::noteFieldFocused() {
    editing.focusNoteFor.reset();
    emit editingChanged();
}

void AppState::choosePlace(const QString& itemId, const Place& place) {
    editing.placeFor = PlaceChoice{itemId, place};
    emit editingChanged();
}

void AppState::placeChosen() {
    editing.placeFor.reset();
    emit editingChanged();
}
