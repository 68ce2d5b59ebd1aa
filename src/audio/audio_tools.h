#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <QString>

// Reading, writing, converting and mixing audio files through FFmpeg. Everything here is
// synchronous: callers run it off the GUI thread.
namespace AudioTools {

// Why an audio file could not be read or written; description() is the localised text.
struct Error {
    enum Code {
        cannotOpen, // missing, unreadable, or not a media file
        noAudio, // a media file without an audio stream
        unsupported, // no decoder, encoder or resampler for it
        cannotCreate, // the output file cannot be created
        writeFailed,
    };
    Code code;

    Error(Code code)
        : code(code) { }
    QString description() const;
    bool operator==(const Error&) const = default;
};

// Any readable audio file as blocks of 48 kHz mono 32-bit float samples.
class Reader {
public:
    static constexpr int sampleRate = 48000;

    static std::expected<std::unique_ptr<Reader>, Error> open(const QString& path);
    ~Reader();

    // The next `frames` samples; the last block may be shorter. Absent once the file is
    // exhausted. A read or decoding error mid-file ends the stream quietly.
    std::optional<std::vector<float>> next(int frames);

    struct Private;

private:
    explicit Reader(std::unique_ptr<Private> d);
    std::unique_ptr<Private> m_d;
};

// An audio file being written: AAC in MPEG-4 (".m4a") or 32-bit float PCM (".caf"), the
// container following the file name. The trailer is written by finish(), or at the latest
// when the writer is destroyed, so the file is always playable.
class Writer {
public:
    enum class Codec { aac, pcmFloat };
    struct Format {
        Codec codec = Codec::aac;
        int sampleRate = 48000;
        int channels = 1;
        int bitRate = 128000; // AAC only
        // MPEG-4 written in one-second fragments behind an empty header, so a file cut off by
        // a crash still plays up to its last whole second.
        bool fragmented = false;
    };

    // Replaces any file at the path; one it made but could not write the header into (a full
    // disk) is removed again.
    static std::expected<std::unique_ptr<Writer>, Error> create(
        const QString& path, const Format& format);
    ~Writer();

    // Interleaved samples, a whole number of frames.
    std::expected<void, Error> write(std::span<const float> interleaved);
    std::expected<void, Error> finish();

    struct Private;

private:
    explicit Writer(std::unique_ptr<Private> d);
    std::unique_ptr<Private> m_d;
};

// The format of every file made below: AAC, 48 kHz, mono, 128 kbit/s.
Writer::Format aacFormat();

// Re-encodes any readable audio file as AAC; false on any failure, which leaves no output (a
// full disk would otherwise leave a file that plays nothing).
bool convertToM4A(const QString& source, const QString& destination);

// Seconds of audio that can be read from the file: 0 when it cannot be opened. Decodes the
// whole file, so it also measures one cut off by a crash.
double readableSeconds(const QString& path);

// Mixes the microphone and system tracks into one AAC file, each track's loudness balanced
// half a second at a time. The output is as long as the longer track; a failure leaves none.
bool mix(const QString& mic, const QString& system, const QString& output);

// One half-second block of the mix: moves the track's gain towards the loudness target (kept
// through silence, limited by the peak ceiling and the cap) and ramps the block's samples
// from the old gain to the new one.
void balanceBlock(std::span<float> block, float& gain, float cap);

inline constexpr float kMicGainCap = 30.0f;
inline constexpr float kSystemGainCap = 10.0f;

} // namespace AudioTools
