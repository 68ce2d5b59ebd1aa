/*
 * Keeps the count in function statics, raised by a lambda on the clipboard's changed signal.
 */
#include "platform/clipboard_changes.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ClipboardChanges {

int count() {
    static int changes = 0;
    static QClipboard* watched = nullptr;
    // Connects once per clipboard object; without a GUI application nothing is counted.
    if (qGuiApp && watched != QGuiApplication::clipboard()) {
        watched = QGuiApplication::clipboard();
        QObject::connect(watched, &QClipboard::changed, watched, [](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++changes;
        });
    }
    return changes;
}

} // namespace ClipboardChanges
