#include "app/app_identity.h"

#include <QCoreApplication>

namespace AppIdentity {

void apply() {
    QCoreApplication::setApplicationName(QStringLiteral("Vessamoor"));
    QCoreApplication::setOrganizationName(QStringLiteral("Vessamoor"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VESSAMOOR_VERSION));
}

} // namespace AppIdentity
