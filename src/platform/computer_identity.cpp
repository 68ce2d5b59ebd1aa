/*
 * Reads the host name through Qt and the DMI product name from sysfs.
 */
#include "platform/computer_identity.h"

#include <QFile>
#include <QSysInfo>

namespace ComputerIdentity {

QString displayName() {
    return QSysInfo::machineHostName().trimmed();
}

QByteArray productName() {
    QFile file(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Capped at 4096 bytes and not trimmed, unlike the host name.
    return file.read(4096);
}

} // namespace ComputerIdentity
