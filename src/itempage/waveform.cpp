/*
 * Turns a recording into a fixed number of bar levels and caches them as JSON text. Builder takes
 * samples in any blocks, squares and sums them, and closes a level each time a window of
 * length/bars samples fills; finish closes a partial window, keeps the first bars levels and
 * scales them against the loudest. compute decodes the file once to count frames, then again to
 * feed Builder.
 */
#include "itempage/waveform.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>

#include "audio/audio_tools.h"
#include "library/file_io.h"

namespace Waveform {

// 720000 frames over 72 bars gives windows of 10000; 50 frames gives 0, raised to 1, so 50 levels;
// bars of 0 divides by 1.
Builder::Builder(qint64 length, int bars)
    : m_window(std::max<qint64>(length / std::max(bars, 1), 1))
    , m_bars(bars) {
}

void Builder::add(std::span<const float> samples) {
    for (const float sample : samples) {
        // A broken decoder's NaN or infinity would poison every level after it.
        const float value = std::isfinite(sample) ? sample : 0.0f;
        m_sum += value * value;
        if (++m_count == m_window) {
            m_levels.append(std::sqrt(m_sum / float(m_window)));
            m_sum = 0;
            m_count = 0;
        }
    }
}

QList<float> Builder::finish() {
    // A partial window is averaged over its own count. Extra levels are trimmed: 100 frames over
    // 72 bars gives window 1, 100 levels, the first 72 kept.
    if (m_count > 0)
        m_levels.append(std::sqrt(m_sum / float(m_count)));
    m_sum = 0;
    m_count = 0;
    auto levels = m_levels.mid(0, m_bars);
    if (levels.isEmpty())
        return levels;
    const float peak = *std::max_element(levels.cbegin(), levels.cend());
    for (auto& level : levels)
        level = peak > 0 ? std::max(std::pow(level / peak, 0.7f), 0.08f) : 0.1f;
    return levels;
}

namespace {

constexpr int kBlock = 65536;

qint64 countFrames(const QString& audioPath) {
    auto reader = AudioTools::Reader::open(audioPath);
    if (!reader)
        return 0;
    qint64 frames = 0;
    while (const auto block = (*reader)->next(kBlock))
        frames += qint64(block->size());
    return frames;
}

} // namespace

QList<float> compute(const QString& audioPath, int bars) {
    const auto length = countFrames(audioPath);
    // An unreadable or empty file gives no levels.
    if (length <= 0)
        return {};
    auto reader = AudioTools::Reader::open(audioPath);
    if (!reader)
        return {};
    Builder builder(length, bars);
    while (const auto block = (*reader)->next(kBlock))
        builder.add(*block);
    return builder.finish();
}

std::optional<QList<float>> readCache(const QString& cachePath, int bars) {
    const auto bytes = FileIO::readBytes(cachePath, FileIO::kSmallFileLimit);
    if (!bytes)
        return std::nullopt;
    const auto document = QJsonDocument::fromJson(*bytes);
    if (!document.isArray())
        return std::nullopt;
    const auto array = document.array();
    // An array with another count of entries, as from a different bar count, is rejected.
    if (array.size() != bars)
        return std::nullopt;
    QList<float> samples;
    samples.reserve(bars);
    for (const auto& value : array) {
        if (!value.isDouble())
            return std::nullopt;
        samples.append(float(value.toDouble()));
    }
    return samples;
}

QByteArray encodeCache(const QList<float>& samples) {
    QByteArray text("[");
    for (qsizetype i = 0; i < samples.size(); ++i) {
        char number[32];
        // std::to_chars without a precision writes the shortest text that reads back as the same
        // float, independent of the locale.
        const auto end = std::to_chars(number, number + sizeof number, samples[i]).ptr;
        if (i > 0)
            text.append(',');
        text.append(number, end - number);
    }
    text.append(']');
    return text;
}

void writeCache(const QString& cachePath, const QList<float>& samples) {
    (void)FileIO::writeAtomically(cachePath, encodeCache(samples));
}

} // namespace Waveform
