#include "appstate/views/audio_save_dialog.h"

#include <QFileInfo>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/save_panel.h"

void saveAudioWithDialog(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto recording = state.recordingFile(item);
    const auto name = state.readableAudioName(item);
    if (!recording || !name)
        return;
    // The file saved ends in the recording's own extension; the title may hold dots of its own.
    const auto destination = SavePanel::ask(
        parent, L(QStringLiteral("Zapisz nagranie")), *name, QFileInfo(*recording).suffix());
    if (!destination.isEmpty())
        state.saveAudio(item, destination);
}
