#pragma once

#include <memory>

#include "capture/recording.h"

class SourceRecording;

// The second way to what the computer plays: the output's monitor looked up by name on the
// sound server, encoded straight to AAC (48 kHz stereo, 128 kbit/s) in "system.m4a". Used when
// the first way cannot start. The file is made with the first audio, so a capture that never
// received any leaves none. It gives the meter no level.
class SystemAudioRecorder : public SystemTrackRecorder {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;
    static constexpr int bitRate = 128000;

    SystemAudioRecorder();
    ~SystemAudioRecorder() override;

    QString fileName() const override { return QStringLiteral("system.m4a"); }
    bool start(const QString& path) override;
    bool stop() override;
    bool writeFailed() const override;

private:
    std::unique_ptr<SourceRecording> m_capture;
    bool m_started = false;
};
