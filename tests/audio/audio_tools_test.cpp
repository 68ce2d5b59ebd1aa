/*
 * Tests the AudioTools helpers end to end: the per-block gain rule, conversion to mono AAC at 48
 * kHz, mixing a microphone track with a system track, failure reporting, a writer finishing its
 * file when destroyed, and a quiet standard error. Each test synthesizes its input under the test
 * home with writeSignal, runs the tool, then reads the result back with probe and readAll and
 * measures it by duration and RMS. StandardErrorCapture points descriptor 2 at a file for its
 * lifetime, so the last test can check what was printed while encoding and converting.
 */
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "audio/audio_tools.h"
#include "support/audio_test_support.h"
#include "support/test_home.h"

using namespace AudioTestSupport;
using AudioTools::Writer;

namespace {

// Only builds the path under TestHome::path(); nothing is created, so a test can also use it for a
// file that must not exist.
QString homeFile(const QString& name) {
    return TestHome::path() + QLatin1Char('/') + name;
}

// A block whose RMS and peak are given: a square wave of ±rms with one sample at ±peak.
std::vector<float> block(float rms, float peak, size_t n = 24000) {
    // Even indices hold -rms and odd ones +rms, so every sample has magnitude rms and the block's
    // RMS is exactly rms before any peak is placed.
    std::vector<float> samples(n);
    for (size_t i = 0; i < n; ++i)
        samples[i] = (i % 2 ? rms : -rms);
    // With peak equal to rms the block stays a pure square wave; with rms 0.1 and peak 0.9, index
    // 12000 of 24000 becomes 0.9.
    if (peak > rms)
        samples[n / 2] = peak; // one sample barely moves the RMS
    return samples;
}

// Everything written to the process's standard error while it lives, where FFmpeg logs.
class StandardErrorCapture {
public:
    // stderr is flushed before the swap so text buffered earlier goes to the real stream, not the
    // file; the file is truncated so only output from this capture is read back.
    StandardErrorCapture()
        : m_path(homeFile(QStringLiteral("stderr.txt"))) {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        const int file
            = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(file, STDERR_FILENO);
        ::close(file);
    }
    // Restoring here too gives the real stderr back even when a failed assertion leaves the test
    // before finish().
    ~StandardErrorCapture() { restore(); }

    // Restores first so buffered text is flushed into the file before it is read; an unreadable
    // file yields an empty array.
    QByteArray finish() {
        restore();
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    void restore() {
        // A restore after finish() is a no-op, so finish() followed by the destructor swaps the
        // descriptor back only once.
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        m_saved = -1;
    }

    QString m_path;
    // Duplicate of the original standard error descriptor while redirected, -1 otherwise.
    int m_saved = -1;
};

} // namespace

TEST(AudioToolsBalance, GainFollowsTheBlockRules) {
    struct Case {
        const char* what;
        float rms;
        float peak;
        float cap;
        float startGain;
        float expectedGain;
    };
    // The target RMS is 0.12: 0.12 / 0.006 = 20 fits under the microphone cap, while 0.12 / 0.002
    // = 60 is cut to 30 and the system cap cuts 20 to 10; with rms 0.1 and peak 0.9 the level rule
    // would give 1.2, but the peak limit gives 0.95 / 0.9 ≈ 1.056; silent and near-silent blocks
    // leave the starting gain as it was.
    const Case cases[] = {
        {"mic block reaches the target", 0.006f, 0.006f, AudioTools::kMicGainCap, 1, 20.0f},
        {"mic gain is capped", 0.002f, 0.002f, AudioTools::kMicGainCap, 1, 30.0f},
        {"system gain is capped", 0.006f, 0.006f, AudioTools::kSystemGainCap, 1, 10.0f},
        {"peak ceiling wins", 0.1f, 0.9f, AudioTools::kMicGainCap, 1, 0.95f / 0.9f},
        {"silence keeps the previous gain", 0.0f, 0.0f, AudioTools::kMicGainCap, 7.5f, 7.5f},
        {"silent start keeps 1.0", 0.0f, 0.0f, AudioTools::kSystemGainCap, 1, 1.0f},
        {"near-silence keeps the gain", 0.0004f, 0.0004f, AudioTools::kMicGainCap, 4, 4.0f},
    };
    for (const auto& c : cases) {
        auto samples = block(c.rms, c.peak);
        float gain = c.startGain;
        AudioTools::balanceBlock(samples, gain, c.cap);
        // The tolerance is relative, 0.1 % of the expected gain, so small and large gains are
        // checked equally tightly.
        EXPECT_NEAR(gain, c.expectedGain, c.expectedGain * 1e-3) << c.what;
    }
}

TEST(AudioToolsBalance, GainRampsLinearlyOverTheBlock) {
    std::vector<float> samples(24000, 0.04f); // RMS 0.04: target 0.12 / 0.04 = 3
    float gain = 1.0f;
    AudioTools::balanceBlock(samples, gain, AudioTools::kMicGainCap);
    EXPECT_NEAR(gain, 3.0f, 1e-4);
    // The gain moves from 1 to 3 across the block: the first sample is scaled by 1, the middle one
    // (12000 of 24000) by 2, giving 0.08, and the last one stays just below 3 × 0.04 = 0.12
    // because the ramp reaches 3 only after the block.
    EXPECT_FLOAT_EQ(samples[0], 0.04f);
    EXPECT_NEAR(samples[12000], 0.08f, 1e-6);
    EXPECT_LT(samples[23999], 0.12f);
}

TEST(AudioTools, ConvertsStereoToMonoAacAt48kHz) {
    const auto source = homeFile(QStringLiteral("system.caf"));
    writeSignal(source, {Writer::Codec::pcmFloat, 44100, 2, 0}, 3.0,
        [](int channel, double t) { return channel == 0 ? sine(0.3, 440)(0, t) : 0.0f; });
    // Confirms the source really is float PCM, so the conversion is exercised from a different
    // codec, rate and channel count.
    ASSERT_EQ(probe(source).codec, QStringLiteral("pcm_f32le"));

    const auto output = homeFile(QStringLiteral("system.m4a"));
    ASSERT_TRUE(AudioTools::convertToM4A(source, output));
    expectMonoAac(output, 48000, 3.0, 0.05);

    // Mono is the mean of the channels: a left-only sine of 0.3 gives about 0.15.
    const auto samples = readAll(output);
    // readAll yields mono samples at 48 kHz, so the count divided by 48000 is the length in
    // seconds.
    EXPECT_NEAR(double(samples.size()) / 48000.0, 3.0, 0.05);
    // The window 0.5–2.5 s avoids the encoder's edges; a sine of amplitude 0.15 has RMS 0.15 / √2
    // ≈ 0.106.
    EXPECT_NEAR(rms(samples, 0.5, 2.5), 0.15 / std::sqrt(2.0), 0.01);
}

TEST(AudioTools, MixBalancesBothTracksAndLastsAsLongAsTheLonger) {
    const auto mic = homeFile(QStringLiteral("mic.m4a"));
    const auto system = homeFile(QStringLiteral("system.m4a"));
    // A quiet microphone (RMS 0.01) over 10 s and a loud system track (RMS 0.35) over 4 s.
    writeSignal(mic, {Writer::Codec::aac, 44100, 1, 96000}, 10.0, sine(0.01 * std::sqrt(2.0), 300));
    // A sine's RMS is its amplitude over √2, so the factor √2 makes the track RMS 0.01 and 0.35
    // exactly.
    writeSignal(system, AudioTools::aacFormat(), 4.0, sine(0.35 * std::sqrt(2.0), 1000));

    const auto output = homeFile(QStringLiteral("audio.m4a"));
    ASSERT_TRUE(AudioTools::mix(mic, system, output));
    // The output lasts 10 s, the length of the microphone track, not the 4 s of the system track.
    expectMonoAac(output, 48000, 10.0, 0.05);

    const auto samples = readAll(output);
    // Both tracks at the target RMS 0.12 once the gains have settled; uncorrelated, they add
    // up to 0.12 × √2.
    EXPECT_NEAR(rms(samples, 1.5, 3.5), 0.12 * std::sqrt(2.0), 0.015);
    // After the system track ends only the microphone, boosted 12 times, is left.
    EXPECT_NEAR(rms(samples, 5.0, 9.5), 0.12, 0.01);
    // No sample reaching full scale shows the gains (12 for the microphone, about 0.34 for the
    // system track) did not clip the sum.
    float peak = 0;
    for (const auto sample : samples)
        peak = std::max(peak, std::abs(sample));
    EXPECT_LT(peak, 1.0f);
}

TEST(AudioTools, FailuresReportFalseAndLeaveNoOutput) {
    const auto missing = homeFile(QStringLiteral("missing.caf"));
    const auto notAudio = TestHome::writeFile(QStringLiteral("notes.txt"), "just some text\n");
    const auto output = homeFile(QStringLiteral("out.m4a"));

    auto reader = AudioTools::Reader::open(missing);
    ASSERT_FALSE(reader.has_value());
    // A missing file gives cannotOpen; the text file only has to fail, with whatever error the
    // reader chooses.
    EXPECT_EQ(reader.error(), AudioTools::Error::cannotOpen);
    EXPECT_FALSE(AudioTools::Reader::open(notAudio).has_value());

    EXPECT_FALSE(AudioTools::convertToM4A(missing, output));
    // A failed conversion must not leave a partial file behind.
    EXPECT_FALSE(QFile::exists(output));

    const auto mic = homeFile(QStringLiteral("mic.m4a"));
    writeSignal(mic, AudioTools::aacFormat(), 1.0, sine(0.1, 300));
    // A previous output with known content, so the failing mix can be shown not to have touched
    // it.
    TestHome::writeFile(QStringLiteral("out.m4a"), "earlier");
    EXPECT_FALSE(AudioTools::mix(mic, missing, output));
    EXPECT_EQ(TestHome::readFile(QStringLiteral("out.m4a")), "earlier")
        << "the output is replaced only once both tracks opened";

    // A valid source into a folder that does not exist still fails; the tool does not create the
    // folder.
    EXPECT_FALSE(AudioTools::convertToM4A(mic, homeFile(QStringLiteral("no/such/dir/x.m4a"))));
}

TEST(AudioTools, WriterFinishesTheFileWhenDropped) {
    const auto path = homeFile(QStringLiteral("dropped.m4a"));
    {
        // The writer is never finished by hand; leaving the scope at the closing brace destroys
        // it.
        auto writer = Writer::create(path, AudioTools::aacFormat());
        ASSERT_TRUE(writer.has_value());
        std::vector<float> second(48000, 0.1f);
        ASSERT_TRUE((*writer)->write(second).has_value());
    }
    // A duration of about one second (48000 samples at 48 kHz) shows the destructor flushed the
    // encoder and completed the container.
    EXPECT_NEAR(probe(path).duration, 1.0, 0.05);
}

TEST(AudioTools, EncodingAndConvertingSayNothingOnStandardError) {
    const auto mic = homeFile(QStringLiteral("mic.m4a"));
    // The capture spans both encoding the input and converting it, so a message from either would
    // show.
    StandardErrorCapture captured;
    writeSignal(mic, AudioTools::aacFormat(), 1.0, sine(0.1, 300));
    ASSERT_TRUE(AudioTools::convertToM4A(mic, homeFile(QStringLiteral("copy.m4a"))));
    const auto said = captured.finish();
    // On failure the captured text is printed to help find the source of the message.
    EXPECT_TRUE(said.isEmpty()) << said.toStdString();
}
