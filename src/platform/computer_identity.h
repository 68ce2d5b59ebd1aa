#pragma once

#include <QByteArray>
#include <QString>

// How the computer names itself to devices on the local network.
namespace ComputerIdentity {

// The host's name as the user set it; empty when there is none.
QString displayName();
// The firmware's product name as raw bytes (the DMI "product_name"); empty when unreadable.
QByteArray productName();

} // namespace ComputerIdentity
