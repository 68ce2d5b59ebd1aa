/*
 * Converts, measures and mixes audio files by pulling fixed-size blocks from a Reader and pushing
 * them into a Writer set up with aacFormat(). convertToM4A and mix do all their writing inside a
 * lambda, so a failure at create, write or finish ends in one place that removes the output. mix
 * reads both tracks in step, half a second at a time. It gives each track its own gain, carried
 * from block to block through balanceBlock, then sums and clamps the samples. readableSeconds
 * decodes the whole file and counts the samples.
 */
#include "audio/audio_tools.h"

#include <algorithm>
#include <cmath>

#include <QFile>

#include "library/localization.h"

namespace AudioTools {

namespace {

constexpr int kConversionBlock = 48000; // one second
constexpr int kMixBlock = 24000; // half a second
constexpr float kTargetRms = 0.12f;
constexpr float kSilenceRms = 0.0005f;
constexpr float kPeakCeiling = 0.95f;
constexpr float kPeakFloor = 0.0001f;
constexpr float kGainBelowPeakFloor = 9500.0f;
constexpr float kOutputClamp = 0.95f;

} // namespace

QString Error::description() const {
    switch (code) {
    case Error::cannotOpen:
        return L(QStringLiteral("Nie można otworzyć pliku audio."));
    case Error::noAudio:
        return L(QStringLiteral("Plik nie zawiera dźwięku."));
    case Error::unsupported:
        return L(QStringLiteral("Nieobsługiwany format audio."));
    case Error::cannotCreate:
        return L(QStringLiteral("Nie można utworzyć pliku audio."));
    case Error::writeFailed:
        return L(QStringLiteral("Błąd zapisu pliku audio."));
    }
    // Reached only for a code outside the enum, which gets an empty text.
    return {};
}

Writer::Format aacFormat() {
    return {Writer::Codec::aac, Reader::sampleRate, 1, 128000};
}

bool convertToM4A(const QString& source, const QString& destination) {
    auto reader = Reader::open(source);
    if (!reader)
        return false;
    const auto converted = [&] {
        auto writer = Writer::create(destination, aacFormat());
        if (!writer)
            return false;
        // A block shorter than kConversionBlock can only be the last one; an absent block ends the
        // loop, including after a decoding error.
        while (const auto block = (*reader)->next(kConversionBlock)) {
            if (!(*writer)->write(*block))
                return false;
        }
        // finish() writes the trailer; the conversion counts as done only if that succeeds too.
        return (*writer)->finish().has_value();
    }();
    if (!converted)
        QFile::remove(destination);
    return converted;
}

double readableSeconds(const QString& path) {
    auto reader = Reader::open(path);
    if (!reader)
        return 0;
    qint64 frames = 0;
    while (const auto block = (*reader)->next(kConversionBlock))
        frames += qint64(block->size());
    // Mono samples are frames, so, for example, 96000 samples give 96000 / 48000 = 2.0 seconds.
    return double(frames) / Reader::sampleRate;
}

void balanceBlock(std::span<float> block, float& gain, float cap) {
    const auto n = block.size();
    if (n == 0)
        return;
    double squares = 0;
    float peak = 0;
    for (const auto sample : block) {
        squares += double(sample) * sample;
        peak = std::max(peak, std::abs(sample));
    }
    // RMS over the whole block; for example, 24000 samples of amplitude 0.04 give rms 0.04.
    const auto rms = float(std::sqrt(squares / double(n)));
    // Quiet passages keep the last gain rather than having their noise boosted.
    auto target = gain;
    if (rms > kSilenceRms)
        target = std::min(kTargetRms / rms, cap);
    // Continuing the example, a peak of 0.5 at gain 3 would reach 1.5, so the target drops to 0.95
    // / 0.5 = 1.9 and the loudest sample lands on the ceiling.
    if (peak * target > kPeakCeiling)
        target = peak > kPeakFloor ? kPeakCeiling / peak : kGainBelowPeakFloor;
    for (size_t i = 0; i < n; ++i)
        block[i] *= gain + (target - gain) * float(i) / float(n);
    gain = target;
}

bool mix(const QString& mic, const QString& system, const QString& output) {
    auto micReader = Reader::open(mic);
    if (!micReader)
        return false;
    auto systemReader = Reader::open(system);
    if (!systemReader)
        return false;
    const auto mixed = [&] {
        auto writer = Writer::create(output, aacFormat());
        if (!writer)
            return false;
        float micGain = 1.0f;
        float systemGain = 1.0f;
        std::vector<float> out;
        for (;;) {
            // Both readers advance on every pass, so the tracks stay aligned block by block.
            auto a = (*micReader)->next(kMixBlock);
            auto b = (*systemReader)->next(kMixBlock);
            // The loop ends only when both tracks are exhausted, so the mix runs on with the
            // longer track alone.
            if (!a && !b)
                break;
            if (a)
                balanceBlock(*a, micGain, kMicGainCap);
            if (b)
                balanceBlock(*b, systemGain, kSystemGainCap);
            const auto lengthA = a ? a->size() : 0;
            const auto lengthB = b ? b->size() : 0;
            // The shorter or missing block counts as zeros past its end.
            out.assign(std::max(lengthA, lengthB), 0.0f);
            for (size_t i = 0; i < out.size(); ++i) {
                const auto sum = (i < lengthA ? (*a)[i] : 0.0f) + (i < lengthB ? (*b)[i] : 0.0f);
                out[i] = std::clamp(sum, -kOutputClamp, kOutputClamp);
            }
            // An empty block from both readers writes nothing rather than calling write with no
            // samples.
            if (!out.empty() && !(*writer)->write(out))
                return false;
        }
        return (*writer)->finish().has_value();
    }();
    if (!mixed)
        QFile::remove(output);
    return mixed;
}

} // namespace AudioTools
