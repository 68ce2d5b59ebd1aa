/*
 * Writes a synthetic model in the ggml binary layout that whisper.cpp reads, sized by a Shape. The
 * file holds a header of hyperparameters, a mel filter table and a small vocabulary, then every
 * encoder and decoder tensor, filled with reproducible pseudo-random weights or constant norms.
 * Writer streams everything through a QSaveFile and remembers any short write, so a failed file is
 * discarded instead of committed. Tensors are generated in blocks, so even the largest shape never
 * holds a whole weight matrix in memory.
 */
#include "support/whisper_model_file.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QSaveFile>
#include <QtNumeric>
#include <qfloat16.h>

namespace WhisperModelFile {

Shape Shape::plumbing() {
    return {QStringLiteral("plumbing"), 51865, 1500, 64, 2, 1, 448, 1, 80};
}

Shape Shape::tiny() {
    return {QStringLiteral("tiny"), 51865, 1500, 384, 6, 4, 448, 4, 80};
}

Shape Shape::base() {
    return {QStringLiteral("base"), 51865, 1500, 512, 8, 6, 448, 6, 80};
}

Shape Shape::largeV3Turbo() {
    return {QStringLiteral("large-v3-turbo"), 51866, 1500, 1280, 20, 32, 448, 4, 128};
}

namespace {

constexpr quint32 kMagic = 0x67676d6c; // "ggml"
constexpr qint32 kMostlyHalf = 1;
constexpr qint32 kFloat = 0;
constexpr qint32 kHalf = 1;
constexpr int kFftBins = 201;

// How a tensor is filled: random around zero with a spread, or a constant (layer norms).
struct Fill {
    // A positive spread wins over constant; with spread zero every value equals constant.
    float spread = 0;
    float constant = 0;
};

Fill randomWithin(float spread) {
    return {spread, 0};
}

Fill constant(float value) {
    return {0, value};
}

class Writer {
public:
    explicit Writer(const QString& path)
        : m_file(path) { }

    bool open() { return m_file.open(QIODevice::WriteOnly); }
    // After a short write commit is skipped, and the uncommitted QSaveFile drops its temporary
    // file, so no partial model appears at the path.
    bool commit() { return !m_failed && m_file.commit(); }

    template <typename T> void put(T value) { append(&value, sizeof value); }

    void append(const void* data, qsizetype size) {
        if (m_file.write(static_cast<const char*>(data), size) != size)
            m_failed = true;
    }

    // One tensor: dimensions (fastest first), name, type, then its values.
    void tensor(const QByteArray& name, const QList<int>& dims, qint32 type, Fill fill) {
        put<qint32>(qint32(dims.size()));
        put<qint32>(qint32(name.size()));
        put<qint32>(type);
        // count is the product of the dimensions, e.g. 1280 x 51866 = 66,388,480 for the largest
        // token embedding.
        qint64 count = 1;
        for (const auto dim : dims) {
            put<qint32>(dim);
            count *= dim;
        }
        append(name.constData(), name.size());
        // That embedding takes 64 blocks of 2^20 values, the last holding 328,192; generation also
        // stops early after a failed write.
        constexpr qint64 block = 1 << 20;
        std::vector<float> values;
        std::vector<qfloat16> halves;
        for (qint64 done = 0; done < count && !m_failed; done += block) {
            const auto n = std::min(block, count - done);
            values.resize(size_t(n));
            for (auto& value : values)
                value = fill.spread > 0 ? fill.spread * nextUniform() : fill.constant;
            if (type == kFloat) {
                append(values.data(), n * qsizetype(sizeof(float)));
            } else {
                // Each float block is converted to qfloat16 before writing, halving the bytes for
                // kHalf tensors.
                halves.assign(values.begin(), values.end());
                append(halves.data(), n * qsizetype(sizeof(qfloat16)));
            }
        }
    }

private:
    // xorshift64*: the same file every time, fast enough for the largest shape.
    float nextUniform() {
        m_seed ^= m_seed >> 12;
        m_seed ^= m_seed << 25;
        m_seed ^= m_seed >> 27;
        const auto bits = (m_seed * 0x2545F4914F6CDD1DULL) >> 40; // 24 bits
        // Dividing by 2^23 maps the bits to [0, 2) and the subtraction to [-1, 1); bits equal to
        // 2^23 give 0.
        return float(bits) / float(1 << 23) - 1.0f;
    }

    QSaveFile m_file;
    bool m_failed = false;
    std::uint64_t m_seed = 0x9E3779B97F4A7C15ULL;
};

// Weights of a layer that reads `inputs` values: scaled so activations stay near 1.
Fill weights(int inputs) {
    // For 384 inputs the spread is 1/sqrt(384), about 0.051.
    return randomWithin(1.0f / std::sqrt(float(inputs)));
}

void attention(Writer& out, const QByteArray& prefix, int width) {
    const auto name = [&](const char* rest) { return prefix + rest; };
    out.tensor(name("_ln.weight"), {width}, kFloat, constant(1));
    out.tensor(name("_ln.bias"), {width}, kFloat, constant(0));
    out.tensor(name(".query.weight"), {width, width}, kHalf, weights(width));
    out.tensor(name(".query.bias"), {width}, kFloat, constant(0));
    out.tensor(name(".key.weight"), {width, width}, kHalf, weights(width));
    out.tensor(name(".value.weight"), {width, width}, kHalf, weights(width));
    out.tensor(name(".value.bias"), {width}, kFloat, constant(0));
    out.tensor(name(".out.weight"), {width, width}, kHalf, weights(width));
    out.tensor(name(".out.bias"), {width}, kFloat, constant(0));
}

void feedForward(Writer& out, const QByteArray& prefix, int width) {
    out.tensor(prefix + "mlp_ln.weight", {width}, kFloat, constant(1));
    out.tensor(prefix + "mlp_ln.bias", {width}, kFloat, constant(0));
    out.tensor(prefix + "mlp.0.weight", {width, 4 * width}, kHalf, weights(width));
    out.tensor(prefix + "mlp.0.bias", {4 * width}, kFloat, constant(0));
    out.tensor(prefix + "mlp.2.weight", {4 * width, width}, kHalf, weights(4 * width));
    out.tensor(prefix + "mlp.2.bias", {width}, kFloat, constant(0));
}

} // namespace

bool write(const QString& path, const Shape& shape) {
    Writer out(path);
    if (!out.open())
        return false;
    const int width = shape.width;

    // Eleven 32-bit values follow the magic, with width and heads written once for the audio side
    // and once for the text side, and the file type last.
    out.put<quint32>(kMagic);
    for (const qint32 value :
        {shape.vocab, shape.audioContext, width, shape.heads, shape.audioLayers, shape.textContext,
            width, shape.heads, shape.textLayers, shape.mels, kMostlyHalf})
        out.put<qint32>(value);

    out.put<qint32>(shape.mels);
    out.put<qint32>(kFftBins);
    // A table of mels rows by 201 columns where index i is row i / 201 and column i % 201, so i =
    // 202 is row 1, column 1 and gets 1.0.
    for (int i = 0; i < shape.mels * kFftBins; ++i)
        out.put<float>(i % kFftBins == i / kFftBins ? 1.0f : 0.0f);

    // Text tokens only; whisper.cpp adds the special tokens up to `vocab` itself. It looks up
    // " ", " -" and " '" by text while decoding.
    QList<QByteArray> tokens{" ", " -", " '", "."};
    for (char letter = 'a'; letter <= 'z'; ++letter)
        tokens.append(QByteArray(" ") + letter);
    // Each of the 30 tokens is a 32-bit byte length followed by its bytes.
    out.put<qint32>(qint32(tokens.size()));
    for (const auto& token : tokens) {
        out.put<quint32>(quint32(token.size()));
        out.append(token.constData(), token.size());
    }

    out.tensor(
        "encoder.positional_embedding", {width, shape.audioContext}, kFloat, randomWithin(0.02f));
    // The convolution reads three frames of every input channel, so its weights are scaled for 3 *
    // mels inputs.
    out.tensor("encoder.conv1.weight", {3, shape.mels, width}, kHalf, weights(3 * shape.mels));
    out.tensor("encoder.conv1.bias", {1, width}, kFloat, constant(0));
    out.tensor("encoder.conv2.weight", {3, width, width}, kHalf, weights(3 * width));
    out.tensor("encoder.conv2.bias", {1, width}, kFloat, constant(0));
    for (int layer = 0; layer < shape.audioLayers; ++layer) {
        const auto prefix = "encoder.blocks." + QByteArray::number(layer) + '.';
        attention(out, prefix + "attn", width);
        feedForward(out, prefix, width);
    }
    out.tensor("encoder.ln_post.weight", {width}, kFloat, constant(1));
    out.tensor("encoder.ln_post.bias", {width}, kFloat, constant(0));

    out.tensor(
        "decoder.positional_embedding", {width, shape.textContext}, kFloat, randomWithin(0.02f));
    out.tensor("decoder.token_embedding.weight", {width, shape.vocab}, kHalf, randomWithin(0.02f));
    // Text blocks add cross-attention between self-attention and the feed-forward part.
    for (int layer = 0; layer < shape.textLayers; ++layer) {
        const auto prefix = "decoder.blocks." + QByteArray::number(layer) + '.';
        attention(out, prefix + "attn", width);
        attention(out, prefix + "cross_attn", width);
        feedForward(out, prefix, width);
    }
    out.tensor("decoder.ln.weight", {width}, kFloat, constant(1));
    out.tensor("decoder.ln.bias", {width}, kFloat, constant(0));
    // False on any short write or a failed commit.
    return out.commit();
}

} // namespace WhisperModelFile
