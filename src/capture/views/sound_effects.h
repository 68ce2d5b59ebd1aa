#pragma once

// Plays the capture sounds with Qt Multimedia; without an audio output they stay silent.
namespace SoundEffects {

// Installs the player behind Sounds::play; call once the application object exists.
void install();

} // namespace SoundEffects
