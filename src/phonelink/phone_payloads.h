#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QString>

class AppState;

// The values the phone link's replies carry, built afresh from the state for each request.
namespace PhonePayloads {

// Every project with its groups as a flat list.
QJsonArray topics(const AppState& state);
// The newest 40 items that are not being recorded and not synchronised from design files.
QJsonArray feed(const AppState& state);

// The computer's name for the "mac" key: its host name, else "Mac".
QString computerName();
// The model for the "model" key, read once per process.
QString computerModel();
// The model from a raw product name: trimmed of control characters, without anything from
// the first "(" on; "Mac" when nothing is left or the bytes are not UTF-8.
QString modelFromProductName(const QByteArray& productName);

} // namespace PhonePayloads
