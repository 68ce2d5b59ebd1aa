#include "library/panel_folders.h"

#include <QDir>
#include <QFileInfo>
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
    const auto last = QSettings().value(keyOf(use)).toString();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void remember(Use use, const QString& folder) {
    QSettings().setValue(keyOf(use), folder);
}

} // namespace PanelFolders
