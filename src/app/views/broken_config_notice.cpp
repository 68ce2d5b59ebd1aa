/*
 * Tells the user, once at start, that an unreadable configuration was set aside and defaults are
 * in use, in a message that deletes itself when closed and whose action button reveals the kept
 * file in the file manager.
 */
#include "app/views/broken_config_notice.h"

#include "app/views/error_dialog.h"
#include "appstate/app_state.h"
#include "library/localization.h"
#include "platform/file_manager.h"

namespace BrokenConfigNotice {

ErrorDialog* show(const AppState& state, QWidget* window) {
    if (!state.brokenConfigKept)
        return nullptr;
    // A copy, so the lambda below holds its own path for as long as the message stays open.
    const auto path = *state.brokenConfigKept;
    auto* box = new ErrorDialog(L(QStringLiteral("Nie udało się odczytać pliku config.json, więc "
                                                 "Vessamoor uruchomił się z domyślnymi tematami "
                                                 "i ustawieniami. Twój plik nie zginął: leży "
                                                 "tutaj: {}"),
                                    {path}),
        L(QStringLiteral("Pokaż w menedżerze plików")), window);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // accepted fires for "OK", for Return and for the action button alike; only the action button
    // sets actionChosen, so only it reveals the file.
    QObject::connect(box, &QDialog::accepted, box, [box, path] {
        if (box->actionChosen())
            FileManager::reveal(path);
    });
    // open() returns at once, unlike exec(), so start-up goes on behind the message.
    box->open();
    return box;
}

} // namespace BrokenConfigNotice
