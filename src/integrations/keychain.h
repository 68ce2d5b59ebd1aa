#pragma once

#include <optional>

#include <QString>

// Secrets and account labels, kept in the desktop's Secret Service (GNOME Keyring, KWallet,
// KeePassXC) under one service name, keyed by account. Never stored anywhere else.
namespace Keychain {

// The service every item is stored under.
QString serviceName();

// The stored text of that account; absent when missing, unreadable or not UTF-8.
std::optional<QString> get(const QString& account);

// Replaces the account's item. False when the Secret Service refused or is not running.
bool set(const QString& value, const QString& account);

// Removes the account's item; silent when there is none.
void remove(const QString& account);

} // namespace Keychain
