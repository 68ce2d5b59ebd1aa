#pragma once

#include <QString>
#include <QVariant>

// Stores settings off the GUI thread: writing the settings file waits until the disk has it,
// which on a busy disk stops the window for a noticeable time. Writes run one at a time, in
// order, so the last value given for a key is the one stored. The application waits for them
// when it ends, as for every task of the global thread pool.
namespace SettingsInBackground {

void setValue(const QString& key, const QVariant& value);

} // namespace SettingsInBackground
