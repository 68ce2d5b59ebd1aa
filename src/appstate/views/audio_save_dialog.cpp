#include "appstate/views/audio_save_dialog.h"

#include <QDir>
#include <QFileInfo>

#include "appstate/app_state.h"
#include "library/localization.h"
#include "look/save_panel.h"

void saveAudioWithDialog(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto name = state.readableAudioName(item);
    if (!name)
        return;
    // A name typed without an extension gets the recording's own.
    const auto destination = SavePanel::ask(parent, L(QStringLiteral("Zapisz nagranie")),
        QDir::home().filePath(*name), QFileInfo(*name).suffix());
    if (!destination.isEmpty())
        state.saveAudio(item, destination);
}
