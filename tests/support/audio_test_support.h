#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include "audio/audio_tools.h"

namespace AudioTestSupport {

// Writes `seconds` of a generated signal; `sample(channel, t)` gives the value at time t.
inline void writeSignal(const QString& path, const AudioTools::Writer::Format& format,
    double seconds, const std::function<float(int, double)>& sample) {
    auto writer = AudioTools::Writer::create(path, format);
    ASSERT_TRUE(writer.has_value());
    const auto frames = qint64(seconds * format.sampleRate);
    std::vector<float> block;
    for (qint64 start = 0; start < frames; start += 4096) {
        block.clear();
        for (qint64 frame = start; frame < std::min(frames, start + 4096); ++frame) {
            for (int channel = 0; channel < format.channels; ++channel)
                block.push_back(sample(channel, double(frame) / format.sampleRate));
        }
        ASSERT_TRUE((*writer)->write(block).has_value());
    }
    ASSERT_TRUE((*writer)->finish().has_value());
}

inline std::function<float(int, double)> sine(double amplitude, double frequency) {
    return [=](int, double t) {
        return float(amplitude * std::sin(2 * std::numbers::pi * frequency * t));
    };
}

inline std::vector<float> readAll(const QString& path) {
    std::vector<float> all;
    auto reader = AudioTools::Reader::open(path);
    if (!reader)
        return all;
    while (const auto block = (*reader)->next(48000))
        all.insert(all.end(), block->begin(), block->end());
    return all;
}

inline double rms(const std::vector<float>& samples, double fromSeconds, double toSeconds) {
    const auto from = size_t(fromSeconds * AudioTools::Reader::sampleRate);
    const auto to = std::min(samples.size(), size_t(toSeconds * AudioTools::Reader::sampleRate));
    double squares = 0;
    for (auto i = from; i < to; ++i)
        squares += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(squares / double(to - from)) : 0.0;
}

// What ffprobe, a separate program, sees in the file.
struct Probe {
    QString codec;
    int sampleRate = 0;
    int channels = 0;
    double duration = 0;
};

inline Probe probe(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_entries"),
            QStringLiteral("stream=codec_name,sample_rate,channels:format=duration"),
            QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!ffprobe.waitForFinished(30000) || ffprobe.exitCode() != 0)
        return {};
    const auto json = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
    const auto stream = json.value(QStringLiteral("streams"))[0].toObject();
    return {stream.value(QStringLiteral("codec_name")).toString(),
        stream.value(QStringLiteral("sample_rate")).toString().toInt(),
        stream.value(QStringLiteral("channels")).toInt(),
        json.value(QStringLiteral("format"))[QStringLiteral("duration")].toString().toDouble()};
}

// Checks that the file is mono AAC at `sampleRate`; returns what ffprobe saw for further checks.
inline Probe expectMonoAac(const QString& path, int sampleRate) {
    const auto file = probe(path);
    const auto name = path.toStdString();
    EXPECT_EQ(file.codec, QStringLiteral("aac")) << name;
    EXPECT_EQ(file.sampleRate, sampleRate) << name;
    EXPECT_EQ(file.channels, 1) << name;
    return file;
}

// The same, and `seconds` long within `tolerance`.
inline Probe expectMonoAac(const QString& path, int sampleRate, double seconds, double tolerance) {
    const auto file = expectMonoAac(path, sampleRate);
    EXPECT_NEAR(file.duration, seconds, tolerance) << path.toStdString();
    return file;
}

// A note's mix, audio.m4a in `dir`, is as long as the longer of its tracks (mic.m4a, and
// system.m4a where there is one), give or take the encoder's last frames.
inline void expectMixFollowsTheLongerTrack(const QString& dir, double tolerance = 0.1) {
    const auto mic = probe(dir + QStringLiteral("/mic.m4a")).duration;
    const auto system = probe(dir + QStringLiteral("/system.m4a")).duration;
    EXPECT_NEAR(
        probe(dir + QStringLiteral("/audio.m4a")).duration, std::max(mic, system), tolerance)
        << "microphone " << mic << " s, system " << system << " s";
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace AudioTestSupport
