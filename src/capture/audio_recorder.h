#pragma once

#include <expected>
#include <memory>

#include <QString>

class SourceRecording;

// Why a recording could not start: the case, and the sound server's or the file's own words
// when there are any.
struct RecorderError {
    enum Code { micDenied, failedToStart, diskFull };
    Code code = failedToStart;
    QString reason;

    QString description() const;
    bool operator==(const RecorderError&) const = default;
};

// Records the default input into an AAC file (fragmented MPEG-4, 44.1 kHz mono, so a crash
// loses at most the last second). Samples are encoded on
// a thread of the recorder's own, never inside the sound server's callback. Virtual so that
// tests can stand in for it without a sound server.
class AudioRecorder {
public:
    static constexpr int sampleRate = 44100;
    static constexpr int bitRate = 96000;

    AudioRecorder();
    virtual ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    virtual std::expected<void, RecorderError> start(const QString& path);
    // Ends the recording, file trailer included, and returns its length in seconds (0 when
    // nothing was recording). Takes what the sound server still held first.
    virtual double stop();
    // Seconds recorded so far, counted from the samples received.
    virtual double currentTime() const;
    // Average power of the last tenth of a second in dBFS; very low when not recording.
    virtual float averagePower() const;
    // The file could not be written any further while recording.
    virtual bool writeFailed() const;

    // Microphone access: the sound server runs and has an input source.
    static bool hasMicAccess();

private:
    std::unique_ptr<SourceRecording> m_capture;
};
