#include "appstate/views/audio_save_dialog.h"

#include <QDir>
#include <QFileDialog>

#include "appstate/app_state.h"
#include "library/localization.h"

void saveAudioWithDialog(AppState& state, const SessionItem& item, QWidget* parent) {
    const auto name = state.readableAudioName(item);
    if (!name)
        return;
    // The dialog asks before an existing file is replaced.
    const auto destination = QFileDialog::getSaveFileName(
        parent, L(QStringLiteral("Zapisz nagranie")), QDir::home().filePath(*name));
    if (!destination.isEmpty())
        state.saveAudio(item, destination);
}
