#include "app/app_identity.h"

#include <QGuiApplication>

namespace AppIdentity {

void apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Vessamoor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vessamoor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESSAMOOR_VERSION));
    // Ties the windows to the desktop entry that scripts/install-desktop-entry writes.
    QGuiApplication::setDesktopFileName(QStringLiteral("vessamoor"));
}

} // namespace AppIdentity
