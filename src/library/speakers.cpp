/*
 * Labels each transcript cue by comparing the loudness of the microphone track with that of the
 * computer output track, and keeps the labels with display names in speakers.json. compute turns
 * both tracks into envelopes of 0.1 s windows and hands them to attribute, which slices them by
 * cue start times. writeForAI links everything: it parses transcript.srt, turns cue times into
 * seconds, reuses the stored labels or computes and saves new ones, then writes a text file for
 * the AI.
 */
#include "library/speakers.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>
#include <QLocale>

#include "audio/audio_tools.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/srt_reader.h"

using nlohmann::json;
using nlohmann::ordered_json;

namespace {

const QString me = QStringLiteral("me");
// A window is a tenth of a second of audio, which is why the indices below multiply seconds by 10.
constexpr int windowFrames = AudioTools::Reader::sampleRate / 10;

QString fileIn(const QString& dir, const char* name) {
    return dir + u'/' + QLatin1String(name);
}

// One RMS value per 0.1 s of the track, in single precision; empty when it cannot be read.
std::vector<float> envelope(const QString& path) {
    std::vector<float> values;
    auto reader = AudioTools::Reader::open(path);
    if (!reader)
        return values;
    // The last block may be shorter than a window; its RMS divides by its own size, so a short
    // tail is not dampened, and empty blocks are skipped to avoid dividing by zero.
    while (const auto block = (*reader)->next(windowFrames)) {
        if (block->empty())
            continue;
        float squares = 0;
        for (const float sample : *block)
            squares += sample * sample;
        values.push_back(std::sqrt(squares / float(block->size())));
    }
    return values;
}

// A window index from seconds, clamped to 0…n. Infinite or huge starts clamp instead of
// overflowing the conversion to an integer.
size_t windowIndex(double windows, size_t n) {
    return size_t(std::clamp(windows, 0.0, double(n)));
}

float mean(const std::vector<float>& values, size_t from, size_t to) {
    float sum = 0;
    for (auto w = from; w < to; ++w)
        sum += values[w];
    // Callers pass to > from; an empty range would divide by zero.
    return sum / float(to - from);
}

// A start that is not a number cannot be placed anywhere in the recording: unknown.
std::optional<double> known(const std::optional<double>& start) {
    return start && !std::isnan(*start) ? start : std::nullopt;
}

// Swift's reading of a decimal number: no surrounding white space, "inf" and "nan" allowed.
std::optional<double> number(const QString& text) {
    // White space is rejected here because QLocale's conversion would otherwise ignore it at both
    // ends.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

std::optional<Speakers> Speakers::decode(const QByteArray& bytes) {
    return Json::decode<Speakers, json>(bytes);
}

QByteArray Speakers::encode() const {
    return Json::encode<ordered_json>(*this);
}

std::optional<Speakers> Speakers::load(const QString& dir) {
    const auto bytes = FileIO::readInItem(dir, QStringLiteral("speakers.json"));
    return bytes ? decode(*bytes) : std::nullopt;
}

FileIO::WriteResult Speakers::save(const QString& dir) const {
    return FileIO::writeAtomically(fileIn(dir, "speakers.json"), encode());
}

void Speakers::rename(const QString& label, const QString& name) {
    // Only spaces are trimmed; QString::trimmed would also remove line breaks.
    qsizetype start = 0;
    qsizetype end = name.size();
    while (start < end && name[start] == u' ')
        ++start;
    while (end > start && name[end - 1] == u' ')
        --end;
    names.insert(label, name.mid(start, end - start));
}

QString Speakers::name(const QString& label) const {
    if (const auto given = names.value(label); !given.isEmpty())
        return given;
    return label == me ? L(QStringLiteral("Ty")) : L(QStringLiteral("Rozmówca"));
}

bool Speakers::available(const QString& dir) {
    return QFileInfo::exists(fileIn(dir, "mic.m4a"))
        && QFileInfo::exists(fileIn(dir, "system.m4a"));
}

std::optional<Speakers> Speakers::compute(
    const QString& dir, const QList<std::optional<double>>& starts) {
    if (!available(dir) || starts.isEmpty())
        return std::nullopt;
    const auto system = envelope(fileIn(dir, "system.m4a"));
    if (system.empty())
        return std::nullopt;
    // An empty microphone envelope is passed on; attribute then treats the microphone as silent.
    return Speakers{attribute(system, envelope(fileIn(dir, "mic.m4a")), starts), {}};
}

QStringList Speakers::attribute(const std::vector<float>& system, const std::vector<float>& mic,
    const QList<std::optional<double>>& starts) {
    const auto n = system.size();
    // Reached only when attribute is called directly, since compute already rejects an empty
    // system envelope.
    if (n == 0)
        return QStringList(starts.size(), me);
    auto sorted = system;
    std::sort(sorted.begin(), sorted.end());
    // Four times the 20th-percentile window as the noise floor, at least 0.004: with 50 windows
    // and sorted[10] = 0.002 the threshold is 0.008; with 0.0005 it would be 0.002, so the floor
    // of 0.004 applies.
    const float threshold = std::max(4 * sorted[n / 5], 0.004f);

    QStringList labels;
    for (qsizetype i = 0; i < starts.size(); ++i) {
        // An unknown start is taken as 0, while for the end unknown starts are skipped and the
        // next known one is used.
        const double start = known(starts[i]).value_or(0);
        double end = double(n) / 10;
        for (auto j = i + 1; j < starts.size(); ++j) {
            if (const auto next = known(starts[j])) {
                end = *next;
                break;
            }
        }
        // Start 1.23 s and end 2.01 s give windows 12 to 20 (lo = floor(12.3), hi = ceil(20.1) =
        // 21); when the next start lies before this one, hi equals lo and the cue is labeled "me".
        const auto lo = windowIndex(std::floor(10 * start), n);
        const auto hi = std::max(windowIndex(std::ceil(10 * end), n), lo);
        if (hi == lo) {
            labels.append(me);
            continue;
        }
        const auto activeWindows = std::count_if(system.begin() + std::ptrdiff_t(lo),
            system.begin() + std::ptrdiff_t(hi), [&](float value) { return value > threshold; });
        const double active = double(activeWindows) / double(hi - lo);
        const float systemMean = mean(system, lo, hi);
        // The microphone track may be shorter or empty; only the windows it shares with the cue
        // are averaged, and with none it counts as silent.
        const auto micEnd = std::min(hi, mic.size());
        const float micMean = micEnd > lo ? mean(mic, lo, micEnd) : 0.0f;
        // With 4 of 10 windows above the threshold, active is 0.4 > 0.3; with a system mean of
        // 0.02 and a microphone mean of 0.03, 0.015 < 0.02, so the cue is "them".
        labels.append(active > 0.3 && 0.5f * micMean < systemMean ? QStringLiteral("them") : me);
    }
    return labels;
}

std::optional<double> Speakers::seconds(const QString& time) {
    std::optional<double> total;
    // Each piece multiplies the total so far by 60: "1:02:03" gives 1, 62, then 3723. Pieces that
    // hold no number are skipped, so "x:05" gives 5.
    for (auto piece : time.split(u':', Qt::SkipEmptyParts)) {
        const auto value = number(piece.replace(u',', u'.'));
        if (!value)
            continue;
        total = total ? *total * 60 + *value : *value;
    }
    return total;
}

void Speakers::writeForAI(const QString& dir) {
    const auto lines
        = parseSRT(Paths::resolveInItem(dir, QStringLiteral("transcript.srt")).value_or(QString()));
    if (lines.isEmpty())
        return;

    const auto stored = load(dir);
    auto speakers = stored;
    // Computes afresh when nothing is stored or the cue count changed, since labels are matched to
    // cues by position.
    if (!stored || stored->segments.size() != lines.size()) {
        QList<std::optional<double>> starts;
        for (const auto& line : lines)
            starts.append(line.time ? seconds(*line.time) : std::nullopt);
        speakers = compute(dir, starts);
        if (!speakers)
            return;
        if (stored)
            speakers->names = stored->names;
        // The AI still gets the speakers when they cannot be kept.
        (void)speakers->save(dir);
    }

    QStringList out;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // A cue beyond the stored labels is written as "me".
        const auto label = speakers->segments.value(i, me);
        QString name = speakers->names.value(label);
        // A custom name for "me" gets " (Ty)" appended, so the AI still sees which speaker is the
        // user.
        if (!name.isEmpty())
            name += label == me ? QStringLiteral(" (Ty)") : QString();
        else
            name = label == me ? QStringLiteral("Ty") : QStringLiteral("Rozmówca");
        out.append(u'[' + lines[i].time.value_or(QString()) + QStringLiteral("] ") + name
            + QStringLiteral(": ") + lines[i].text);
    }
    (void)FileIO::writeAtomically(fileIn(dir, "transcript.speakers.txt"), out.join(u'\n').toUtf8());
}
