#pragma once

#include <QString>

class QUrl;

// The desktop's own settings, opened from the buttons of permission alerts.
namespace SystemSettings {

// The link for an alert's settings button that asks for the sound input settings.
QString soundInputUrl();

// Whether the link is one of soundInputUrl()'s kind, which only open() can follow.
bool isSettingsLink(const QUrl& url);

// Opens the settings a settings link names, in whichever desktop runs (GNOME, Plasma, or a
// PulseAudio mixer); false when no known settings program is installed.
bool open(const QUrl& url);

// The sound input settings; false when no known settings program is installed.
bool openSoundInput();

} // namespace SystemSettings
