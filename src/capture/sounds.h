#pragma once

#include <functional>

#include <QString>

// The short sounds that confirm capture actions, and the system's alert sound.
enum class Sound { pop, tink, purr, bottle, alert };

namespace Sounds {

// Plays through the installed player; silent until one is installed (the interface layer
// installs one, tests may install their own).
void play(Sound sound);
void setPlayer(std::function<void(Sound)> player);

// The sound's file among the compiled-in resources.
QString resourcePath(Sound sound);

} // namespace Sounds
