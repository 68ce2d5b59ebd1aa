/*
 * Tests Waveform on a generated audio file, on its Builder fed directly, and on its JSON cache.
 * The expected numbers show the mapping from loudness to bar height. The loudest slice becomes 1,
 * and every other slice becomes its RMS divided by the loudest RMS, raised to 0.7. Quiet slices
 * are lifted to a floor of 0.08, while an input that is silent throughout gives 0.1 in every bar.
 * The cache is a JSON array of 72 numbers, read back only when it holds exactly that.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QDataStream>
#include <QDir>
#include <QFile>

#include "itempage/waveform.h"
#include "library/file_io.h"
#include "support/audio_test_support.h"

namespace {

// A 48 kHz mono WAV of 32-bit float samples: the reader hands these samples on unchanged.
void writeWav(const QString& path, const std::vector<float>& samples) {
    // The header declares format tag 3 (IEEE float), one channel, 48000 Hz, 48000 * 4 bytes a
    // second, 4-byte frames and 32 bits a sample.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.setFloatingPointPrecision(QDataStream::SinglePrecision);
    // Four bytes per sample: the 72,000 samples of the first test give 288,000 data bytes.
    const quint32 dataBytes = quint32(samples.size() * 4);
    out.writeRawData("RIFF", 4);
    // The RIFF size is 36 plus the data bytes: 4 for "WAVE", 8 for the fmt chunk header, 16 for
    // its body and 8 for the data chunk header.
    out << quint32(36 + dataBytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(3) << quint16(1) << quint32(48000) << quint32(48000 * 4)
        << quint16(4) << quint16(32);
    out.writeRawData("data", 4);
    out << dataBytes;
    for (const float sample : samples)
        out << sample;
}

// Slices of constant loudness: slice i of `frames` frames with amplitude levels[i], the sign
// alternating so the RMS of a slice is exactly its amplitude.
std::vector<float> slices(const std::vector<float>& levels, int frames) {
    std::vector<float> samples;
    for (const float level : levels)
        for (int i = 0; i < frames; ++i)
            samples.push_back(i % 2 ? level : -level);
    return samples;
}

} // namespace

TEST(Waveform, LevelsOfAGeneratedWav) {
    // 72 slices of 1000 frames make 72,000 frames, 1.5 seconds at 48 kHz. With 72 bars, each bar
    // covers one slice, so bar i is read from slice i.
    std::vector<float> levels(72, 0.125f);
    levels[0] = 0.5f; // the loudest: exactly 1
    levels[1] = 0.25f; // (0.5)^0.7
    levels[2] = 0.0f; // silent slice: the floor
    levels[71] = 0.0025f; // audible but below the floor
    const auto path = QDir::home().filePath("slices.wav");
    writeWav(path, slices(levels, 1000));

    const auto samples = Waveform::compute(path);
    // Worked values: 0.125 / 0.5 = 0.25, giving 0.25^0.7 for slices 3 to 70. Slice 71 gives 0.0025
    // / 0.5 = 0.005, and 0.005^0.7 is about 0.024, so it is raised to the floor of 0.08.
    ASSERT_EQ(samples.size(), 72);
    EXPECT_FLOAT_EQ(samples[0], 1.0f);
    EXPECT_NEAR(samples[1], std::pow(0.5f, 0.7f), 1e-5);
    EXPECT_FLOAT_EQ(samples[2], 0.08f);
    EXPECT_NEAR(samples[3], std::pow(0.25f, 0.7f), 1e-5);
    EXPECT_FLOAT_EQ(samples[71], 0.08f);
}

TEST(Waveform, BuilderEdgeCases) {
    struct Case {
        const char* name;
        qint64 length;
        std::vector<float> samples;
        QList<float> expected;
    };
    // A silent bar next to a louder one sits at the 0.08 floor, but when everything is silent
    // every bar is 0.1. Reading nothing gives no bars at all.
    const std::vector<Case> cases = {
        // Fewer frames than bars: one bar per frame.
        {"shorter than the bars", 3, {0.5f, -0.5f, 0.0f}, {1.0f, 1.0f, 0.08f}},
        {"all silent", 144, std::vector<float>(144, 0.0f), QList<float>(72, 0.1f)},
        {"nothing read", 0, {}, {}},
        // 145 frames: windows of 2, the extra window at the end is cut off.
        {"remainder dropped", 145,
            [] {
                std::vector<float> s(144, 0.5f);
                s.push_back(1.0f);
                return s;
            }(),
            QList<float>(72, 1.0f)},
    };
    for (const auto& c : cases) {
        // The Builder is given the total frame count and the bar count before any samples. With
        // 145 frames over 72 bars, each window is 2 frames, so the last sample, 1.0, falls outside
        // every bar. Each bar then has RMS 0.5, which is also the loudest, so every bar is 1.
        Waveform::Builder builder(c.length, 72);
        builder.add(c.samples);
        EXPECT_EQ(builder.finish(), c.expected) << c.name;
    }
}

TEST(Waveform, UnreadableFileGivesNoWaveform) {
    const auto path = QDir::home().filePath("not-audio.m4a");
    ASSERT_TRUE(FileIO::writeAtomically(path, "plain text").has_value());
    // A file that is not audio and a path that does not exist both give an empty list rather than
    // a failure.
    EXPECT_TRUE(Waveform::compute(path).isEmpty());
    EXPECT_TRUE(Waveform::compute(QDir::home().filePath("missing.m4a")).isEmpty());
}

TEST(WaveformCache, WritesShortest32BitFloats) {
    // Each float is written with the fewest digits that read back as the same 32-bit value, so
    // 1.0f prints as 1 and 0.4127f as 0.4127.
    EXPECT_EQ(Waveform::encodeCache({0.08f, 1.0f, 0.4127f, 0.1f}), "[0.08,1,0.4127,0.1]");
    EXPECT_EQ(Waveform::encodeCache({}), "[]");
}

TEST(WaveformCache, AcceptsOnlyAWholeWaveform) {
    const auto path = QDir::home().filePath("waveform.json");
    // The first two cases hold the same 72 numbers, one with a line break and indentation after
    // the opening bracket, so whitespace is not what decides acceptance. A count off by one or a
    // value that is not a number rejects the whole file.
    const QList<float> whole(72, 0.4127f);
    struct Case {
        const char* name;
        QByteArray text;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"written by us", Waveform::encodeCache(whole), true},
        {"pretty printed", "[\n  " + Waveform::encodeCache(whole).mid(1), true},
        {"71 numbers", Waveform::encodeCache(whole.mid(1)), false},
        {"73 numbers", Waveform::encodeCache(whole + QList<float>{1}), false},
        {"a text among them", "[\"a\"," + Waveform::encodeCache(whole.mid(1)).mid(1), false},
        {"an object", "{}", false},
        {"broken", "[0.1,", false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(FileIO::writeAtomically(path, c.text).has_value());
        const auto read = Waveform::readCache(path);
        EXPECT_EQ(read.has_value(), c.accepted) << c.name;
        // Checking read as well keeps the dereference valid when a case that should be accepted
        // was rejected.
        if (read && c.accepted) {
            EXPECT_EQ(*read, whole) << c.name;
        }
    }
    // A cache file that does not exist reads as no value.
    EXPECT_FALSE(Waveform::readCache(QDir::home().filePath("none.json")).has_value());
}
