/*
 * Keeps each panel's start folder in QSettings under one key per use, falling back to the home
 * folder when nothing is stored.
 */
#include "library/panel_folders.h"

#include <QDir>
#include <QSettings>

namespace PanelFolders {

namespace {

QString keyOf(Use use) {
    switch (use) {
    case Use::import:
        return QStringLiteral("importFolder");
    case Use::save:
        return QStringLiteral("saveFolder");
    }
    return {};
}

} // namespace

QString start(Use use) {
    return QSettings().value(keyOf(use), QDir::homePath()).toString();
}

void remember(Use use, const QString& folder) {
    QSettings().setValue(keyOf(use), folder);
}

} // namespace PanelFolders
