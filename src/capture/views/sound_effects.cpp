#include "capture/views/sound_effects.h"

#include <QApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

#include "capture/sounds.h"

namespace SoundEffects {

void install() {
    // Loaded once and kept, so a sound starts without delay; owned by the application.
    auto* effects = new QHash<int, QSoundEffect*>;
    QObject::connect(qApp, &QObject::destroyed, [effects] { delete effects; });
    Sounds::setPlayer([effects](Sound sound) {
        if (sound == Sound::alert) {
            QApplication::beep();
            return;
        }
        auto*& effect = (*effects)[int(sound)];
        if (!effect) {
            effect = new QSoundEffect(qApp);
            effect->setSource(QUrl(QStringLiteral("qrc") + Sounds::resourcePath(sound)));
        }
        effect->play();
    });
}

} // namespace SoundEffects
