#pragma once

#include <QStringList>

#include "itempage/playback_backend.h"

// A player whose clock the test drives: it records what the model asked of it.
class FakePlayback : public PlaybackBackend {
public:
    void play() override { calls << "play"; }
    void pause() override { calls << "pause"; }
    void seek(double seconds) override { calls << QStringLiteral("seek %1").arg(seconds); }

    QStringList calls;
};

// A factory that hands out fake players and remembers the last one and its file.
struct FakePlaybacks {
    FakePlayback* last = nullptr;
    QString lastPath;
    int made = 0;

    PlaybackBackendFactory factory() {
        return [this](const QString& path) {
            auto player = std::make_unique<FakePlayback>();
            last = player.get();
            lastPath = path;
            ++made;
            return player;
        };
    }
};
