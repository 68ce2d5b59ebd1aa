/*
 * Checks that each capture sound resolves to a compiled-in resource holding a RIFF/WAVE file over
 * 4000 bytes. It also checks that Sounds::play does nothing without a player and reaches one once
 * it is installed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "capture/sounds.h"

TEST(Sounds, EveryCaptureSoundIsACompiledInWave) {
    for (const auto sound : {Sound::pop, Sound::tink, Sound::purr, Sound::bottle}) {
        QFile file(Sounds::resourcePath(sound));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        const auto bytes = file.readAll();
        EXPECT_TRUE(bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WAVE");
        EXPECT_GT(bytes.size(), 4000);
    }
}

TEST(Sounds, PlayGoesToTheInstalledPlayer) {
    QList<Sound> played;
    Sounds::play(Sound::pop); // no player yet: silent
    Sounds::setPlayer([&](Sound sound) { played.append(sound); });
    Sounds::play(Sound::bottle);
    Sounds::setPlayer({});
    EXPECT_EQ(played, QList<Sound>{Sound::bottle});
}
