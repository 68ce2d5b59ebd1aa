#pragma once

#include <memory>

#include "capture/recording.h"

class SourceRecording;

// What the computer plays, from the sound server's monitor of the default output, as 48 kHz
// stereo float samples in "system.caf" (converted to AAC when the recording ends), with a live
// level for the meter. The first choice for system audio.
class ProcessTapRecorder : public SystemTrackRecorder {
public:
    static constexpr int sampleRate = 48000;
    static constexpr int channels = 2;

    ProcessTapRecorder();
    ~ProcessTapRecorder() override;

    QString fileName() const override { return QStringLiteral("system.caf"); }
    bool start(const QString& path) override;
    bool stop() override;
    // −50 dBFS and below give 0, full scale gives 1.
    float level() const override;
    bool writeFailed() const override;

private:
    std::unique_ptr<SourceRecording> m_capture;
    bool m_wroteFrames = false;
};
