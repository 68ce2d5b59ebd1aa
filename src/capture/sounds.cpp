/*
 * Keeps one replaceable player function and maps each sound to its resource file.
 */
#include "capture/sounds.h"

namespace {
std::function<void(Sound)>& player() {
    // A function-local static, created on first use and empty until setPlayer.
    static std::function<void(Sound)> instance;
    return instance;
}
} // namespace

namespace Sounds {

void play(Sound sound) {
    if (player())
        player()(sound);
}

void setPlayer(std::function<void(Sound)> newPlayer) {
    player() = std::move(newPlayer);
}

QString resourcePath(Sound sound) {
    switch (sound) {
    case Sound::pop:
        return QStringLiteral(":/sounds/Pop.wav");
    case Sound::tink:
        return QStringLiteral(":/sounds/Tink.wav");
    case Sound::purr:
        return QStringLiteral(":/sounds/Purr.wav");
    case Sound::bottle:
        return QStringLiteral(":/sounds/Bottle.wav");
    case Sound::alert:
        // The alert sound has no resource file.
        return {};
    }
    // Reached only for a value outside the enum.
    return {};
}

} // namespace Sounds
