#pragma once

#include <QString>

// The desktop's own settings, opened from the buttons of permission alerts.
namespace SystemSettings {

// A link for the alert's settings button that opens the sound input settings of whichever
// desktop runs (GNOME, Plasma, or a PulseAudio mixer); the application handles it itself.
QString soundInputUrl();

// Opens them; false when no known settings program is installed.
bool openSoundInput();

} // namespace SystemSettings
