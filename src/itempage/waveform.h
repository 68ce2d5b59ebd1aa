#pragma once

#include <optional>
#include <span>

#include <QByteArray>
#include <QList>
#include <QString>

// The player's waveform: the root-mean-square level of equal slices of a recording, lifted so
// quiet passages stay visible, and its cache file "waveform.json" in the item folder.
namespace Waveform {

inline constexpr int kBars = 72;

// The level algorithm over a stream of samples whose total length is known in advance. All
// arithmetic is in 32-bit floats, so the result does not depend on how the stream is split.
class Builder {
public:
    Builder(qint64 length, int bars);
    void add(std::span<const float> samples);
    // The levels scaled to 0…1 (the loudest is 1, every audible bar at least 0.08, an all
    // silent recording 0.1); at most `bars` of them, fewer for a very short recording.
    QList<float> finish();

private:
    qint64 m_window;
    int m_bars;
    float m_sum = 0;
    qint64 m_count = 0;
    QList<float> m_levels;
};

// The waveform of an audio file; empty when it cannot be read. Decodes the file twice (once
// to count its frames), so run it off the GUI thread.
QList<float> compute(const QString& audioPath, int bars = kBars);

// The cached levels; absent unless the file holds a JSON array of exactly `bars` numbers.
std::optional<QList<float>> readCache(const QString& cachePath, int bars = kBars);
// The cache text: one line, no spaces, each number in the shortest form that reads back as
// the same 32-bit float ("[0.08,1,0.4127]").
QByteArray encodeCache(const QList<float>& samples);
// Writes the cache; a failure is ignored: the waveform is computed again next time.
void writeCache(const QString& cachePath, const QList<float>& samples);

} // namespace Waveform
