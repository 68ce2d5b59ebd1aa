// AudioTools::Reader: demux, decode and resample any audio file to 48 kHz mono float.
#include "audio/audio_tools.h"
#include "audio/ffmpeg_log.h"

#include <algorithm>

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace AudioTools {

// State shared by Reader's methods: libav contexts, the decode position, and a queue of resampled
// samples.
struct Reader::Private {
    AVFormatContext* format = nullptr;
    AVCodecContext* decoder = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int streamIndex = -1;
    // Set once the null packet has been sent, so the end of input flushes the decoder only once.
    bool decoderFlushed = false;
    bool done = false; // the resampler has given its last samples
    std::vector<float> pending;
    // Samples before this index have already been returned by next(); compaction happens lazily
    // there.
    size_t pendingStart = 0;

    ~Private() {
        swr_free(&resampler);
        avcodec_free_context(&decoder);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
    }

    size_t available() const { return pending.size() - pendingStart; }

    // Appends resampled samples; a null frame flushes what the resampler still holds.
    bool resample(const AVFrame* input) {
        // The resampler is built from the first decoded frame's layout, format and rate; a flush
        // before any frame has nothing to do and succeeds.
        if (!resampler) {
            if (!input)
                return true;
            AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
            if (swr_alloc_set_opts2(&resampler, &mono, AV_SAMPLE_FMT_FLT, Reader::sampleRate,
                    const_cast<AVChannelLayout*>(&input->ch_layout), AVSampleFormat(input->format),
                    input->sample_rate, 0, nullptr)
                < 0)
                return false;
            // Mono is the mean of the channels, so a loud stereo file does not clip.
            av_opt_set_double(resampler, "rematrix_maxval", 1.0, 0);
            if (swr_init(resampler) < 0) {
                swr_free(&resampler);
                return false;
            }
        }
        const int inputSamples = input ? input->nb_samples : 0;
        // An upper bound on output for this input plus whatever is buffered; the queue grows by
        // that much and then shrinks to the count actually converted.
        const int room = swr_get_out_samples(resampler, inputSamples);
        if (room <= 0)
            return room == 0;
        const auto oldSize = pending.size();
        pending.resize(oldSize + size_t(room));
        auto* out = reinterpret_cast<uint8_t*>(pending.data() + oldSize);
        const int converted = swr_convert(resampler, &out, room,
            input ? const_cast<const uint8_t**>(input->extended_data) : nullptr, inputSamples);
        pending.resize(oldSize + size_t(std::max(0, converted)));
        return converted >= 0;
    }

    // Decodes until more samples are pending or the stream has ended.
    void pull() {
        // Each received frame is resampled and returns at once, so one call adds at most one
        // frame's worth of samples.
        for (;;) {
            const int received = avcodec_receive_frame(decoder, frame);
            if (received == 0) {
                const bool ok = resample(frame);
                av_frame_unref(frame);
                if (!ok)
                    break;
                return;
            }
            if (received != AVERROR(EAGAIN))
                break; // drained, or a decoding error: the stream ends quietly
            // When no packet can be fed, one null packet is sent to drain the decoder; a second
            // failure ends decoding.
            if (!feedDecoder()) {
                if (decoderFlushed)
                    break;
                decoderFlushed = true;
                avcodec_send_packet(decoder, nullptr);
            }
        }
        // Any ending, normal or failed, flushes the resampler's buffered tail and marks the stream
        // done.
        resample(nullptr);
        done = true;
    }

    // One packet of our stream into the decoder; false at the end of the file or on an error.
    bool feedDecoder() {
        for (;;) {
            if (av_read_frame(format, packet) < 0)
                return false;
            if (packet->stream_index != streamIndex) {
                av_packet_unref(packet);
                continue;
            }
            const int sent = avcodec_send_packet(decoder, packet);
            av_packet_unref(packet);
            return sent == 0;
        }
    }
};

Reader::Reader(std::unique_ptr<Private> d)
    : m_d(std::move(d)) {
}

Reader::~Reader() = default;

// On every early return the unique_ptr frees whatever libav objects were already allocated.
std::expected<std::unique_ptr<Reader>, Error> Reader::open(const QString& path) {
    limitFfmpegLog();
    auto d = std::make_unique<Private>();
    if (!d->packet || !d->frame)
        return std::unexpected(Error::unsupported);
    if (avformat_open_input(&d->format, QFile::encodeName(path).constData(), nullptr, nullptr) < 0)
        return std::unexpected(Error::cannotOpen);
    if (avformat_find_stream_info(d->format, nullptr) < 0)
        return std::unexpected(Error::cannotOpen);
    const AVCodec* codec = nullptr;
    d->streamIndex = av_find_best_stream(d->format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    // An audio stream without a usable decoder is reported as unsupported, separately from a file
    // with no audio stream.
    if (d->streamIndex == AVERROR_DECODER_NOT_FOUND)
        return std::unexpected(Error::unsupported);
    if (d->streamIndex < 0)
        return std::unexpected(Error::noAudio);
    d->decoder = avcodec_alloc_context3(codec);
    if (!d->decoder
        || avcodec_parameters_to_context(d->decoder, d->format->streams[d->streamIndex]->codecpar)
            < 0
        || avcodec_open2(d->decoder, codec, nullptr) < 0)
        return std::unexpected(Error::unsupported);
    return std::unique_ptr<Reader>(new Reader(std::move(d)));
}

// Returns up to frames samples; the last block may be shorter, and nullopt means no samples remain
// or frames is not positive.
std::optional<std::vector<float>> Reader::next(int frames) {
    if (frames <= 0)
        return std::nullopt;
    auto& d = *m_d;
    // Decoding continues until enough samples are queued or the stream is done.
    while (d.available() < size_t(frames) && !d.done)
        d.pull();
    if (d.available() == 0)
        return std::nullopt;
    const auto count = std::min(d.available(), size_t(frames));
    const auto begin = d.pending.begin() + std::ptrdiff_t(d.pendingStart);
    std::vector<float> block(begin, begin + std::ptrdiff_t(count));
    d.pendingStart += count;
    // The consumed prefix is erased once it exceeds half the queue, e.g. 6000 consumed of 10000
    // leaves 4000 at index 0.
    if (d.pendingStart > d.pending.size() / 2) {
        d.pending.erase(d.pending.begin(), d.pending.begin() + std::ptrdiff_t(d.pendingStart));
        d.pendingStart = 0;
    }
    return block;
}

} // namespace AudioTools
