// AudioTools::Writer: encode float samples and mux them into a file with FFmpeg.
#include "audio/audio_tools.h"
#include "audio/ffmpeg_log.h"

#include <algorithm>
#include <cstring>

#include <QFile>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

namespace AudioTools {

namespace {
// Frames per packet for codecs without a fixed frame size (PCM).
constexpr int kPcmFrameSize = 4096;
} // namespace

struct Writer::Private {
    AVFormatContext* format = nullptr;
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    // frame and packet are allocated here and can be null; create() checks both before using them.
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    // Set only while format->pb holds an open file, so the destructor closes it just once;
    // finish() and the header-failure path clear it after closing.
    bool ioOpen = false;
    bool finished = false;
    int channels = 1;
    int frameSize = kPcmFrameSize;
    int64_t pts = 0;
    // Samples that do not fill a whole encoder frame wait here for the next write() or for
    // finish().
    std::vector<float> pending; // interleaved, less than one frame's worth after each write

    // avformat_free_context and the other free calls also accept pointers that are still null, so
    // a Private left half built by a failing create() is released the same way.
    ~Private() {
        if (ioOpen)
            avio_closep(&format->pb);
        avformat_free_context(format);
        avcodec_free_context(&encoder);
        av_frame_free(&frame);
        av_packet_free(&packet);
    }

    // Writes every packet the encoder has ready.
    bool drain() {
        for (;;) {
            // EAGAIN means the encoder needs more input and EOF means it has been flushed; neither
            // is an error.
            const int received = avcodec_receive_packet(encoder, packet);
            if (received == AVERROR(EAGAIN) || received == AVERROR_EOF)
                return true;
            if (received < 0)
                return false;
            // Packets carry the encoder's 1/sampleRate timestamps; the muxer may have changed the
            // stream's time base while writing the header, so each packet is rescaled before it is
            // written.
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0)
                return false;
        }
    }

    // The encoder may still hold the previous frame's buffer, so av_frame_make_writable gives the
    // frame a fresh one if needed before it is filled.
    bool encode(const float* interleaved, int frames) {
        if (av_frame_make_writable(frame) < 0)
            return false;
        frame->nb_samples = frames;
        // AAC takes planar floats, so the interleaved input is split into one plane per channel;
        // PCM takes the interleaved layout as it stands.
        if (encoder->sample_fmt == AV_SAMPLE_FMT_FLTP) {
            for (int channel = 0; channel < channels; ++channel) {
                auto* plane = reinterpret_cast<float*>(frame->extended_data[channel]);
                for (int i = 0; i < frames; ++i)
                    plane[i] = interleaved[i * channels + channel];
            }
        } else {
            std::memcpy(frame->data[0], interleaved, size_t(frames * channels) * sizeof(float));
        }
        // pts counts samples from the start, matching the 1/sampleRate time base set in create().
        frame->pts = pts;
        pts += frames;
        return avcodec_send_frame(encoder, frame) == 0 && drain();
    }
};

Writer::Writer(std::unique_ptr<Private> d)
    : m_d(std::move(d)) {
}

// The result is dropped, but a writer that was never finished still gets its trailer.
Writer::~Writer() {
    finish();
}

std::expected<std::unique_ptr<Writer>, Error> Writer::create(
    const QString& path, const Format& wanted) {
    // Called before any FFmpeg work, so even a failing create() leaves FFmpeg's log limited.
    limitFfmpegLog();
    auto d = std::make_unique<Private>();
    if (!d->frame || !d->packet || wanted.channels < 1 || wanted.sampleRate < 1)
        return std::unexpected(Error::unsupported);
    const auto fileName = QFile::encodeName(path);
    // FFmpeg picks the container from the file name's extension; an unknown one is reported as
    // unsupported.
    if (avformat_alloc_output_context2(&d->format, nullptr, nullptr, fileName.constData()) < 0)
        return std::unexpected(Error::unsupported);
    const auto* codec = avcodec_find_encoder(
        wanted.codec == Codec::aac ? AV_CODEC_ID_AAC : AV_CODEC_ID_PCM_F32LE);
    if (!codec)
        return std::unexpected(Error::unsupported);
    d->encoder = avcodec_alloc_context3(codec);
    if (!d->encoder)
        return std::unexpected(Error::unsupported);
    auto* encoder = d->encoder;
    encoder->sample_fmt = wanted.codec == Codec::aac ? AV_SAMPLE_FMT_FLTP : AV_SAMPLE_FMT_FLT;
    encoder->sample_rate = wanted.sampleRate;
    av_channel_layout_default(&encoder->ch_layout, wanted.channels);
    encoder->time_base = AVRational{1, wanted.sampleRate};
    if (wanted.codec == Codec::aac)
        encoder->bit_rate = wanted.bitRate;
    // Containers that need the codec setup in their header ask the encoder for it up front.
    if (d->format->oformat->flags & AVFMT_GLOBALHEADER)
        encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* codecOptions = nullptr;
    // Several times quicker than the default search, which matters while recording and when a
    // long recording is finished; plenty for speech at these bit rates.
    if (wanted.codec == Codec::aac)
        av_dict_set(&codecOptions, "aac_coder", "fast", 0);
    const int opened = avcodec_open2(encoder, codec, &codecOptions);
    av_dict_free(&codecOptions);
    if (opened < 0)
        return std::unexpected(Error::unsupported);
    d->channels = wanted.channels;
    // The encoder's fixed frame size replaces the PCM default of kPcmFrameSize when it has one; it
    // sets the chunk size write() encodes in.
    if (encoder->frame_size > 0)
        d->frameSize = encoder->frame_size;

    d->stream = avformat_new_stream(d->format, nullptr);
    if (!d->stream || avcodec_parameters_from_context(d->stream->codecpar, encoder) < 0)
        return std::unexpected(Error::unsupported);
    // This is only a request; the muxer may pick another time base in avformat_write_header, which
    // drain() allows for.
    d->stream->time_base = encoder->time_base;

    d->frame->format = encoder->sample_fmt;
    d->frame->sample_rate = encoder->sample_rate;
    // The frame's buffer is allocated once for a full frame and reused; a shorter last frame only
    // lowers nb_samples.
    d->frame->nb_samples = d->frameSize;
    if (av_channel_layout_copy(&d->frame->ch_layout, &encoder->ch_layout) < 0
        || av_frame_get_buffer(d->frame, 0) < 0)
        return std::unexpected(Error::unsupported);

    // The old file is removed before avio_open, so a failed create leaves no stale recording
    // behind at the path.
    QFile::remove(path);
    if (avio_open(&d->format->pb, fileName.constData(), AVIO_FLAG_WRITE) < 0)
        return std::unexpected(Error::cannotCreate);
    d->ioOpen = true;
    AVDictionary* options = nullptr;
    if (wanted.fragmented) {
        av_dict_set(&options, "movflags", "+empty_moov+default_base_moof", 0);
        // frag_duration is in microseconds, so this asks for one-second fragments.
        av_dict_set(&options, "frag_duration", "1000000", 0);
        // Each fragment reaches the file at once rather than sitting in the output buffer.
        av_dict_set(&options, "flush_packets", "1", 0);
    }
    const int header = avformat_write_header(d->format, &options);
    av_dict_free(&options);
    if (header < 0) {
        avio_closep(&d->format->pb);
        d->ioOpen = false;
        QFile::remove(path);
        return std::unexpected(Error::cannotCreate);
    }
    return std::unique_ptr<Writer>(new Writer(std::move(d)));
}

std::expected<void, Error> Writer::write(std::span<const float> interleaved) {
    auto& d = *m_d;
    if (d.finished)
        return std::unexpected(Error::writeFailed);
    d.pending.insert(d.pending.end(), interleaved.begin(), interleaved.end());
    // Whole frames across all channels; for example, with frameSize 1024 and one channel, 3000
    // pending samples encode two frames (2048) and keep 952.
    const auto chunk = size_t(d.frameSize * d.channels);
    size_t offset = 0;
    while (d.pending.size() - offset >= chunk) {
        if (!d.encode(d.pending.data() + offset, d.frameSize)) {
            // After an encoding failure the buffered samples are dropped, so a later write() or
            // finish() does not encode them again.
            d.pending.clear();
            return std::unexpected(Error::writeFailed);
        }
        offset += chunk;
    }
    d.pending.erase(d.pending.begin(), d.pending.begin() + std::ptrdiff_t(offset));
    return {};
}

std::expected<void, Error> Writer::finish() {
    auto& d = *m_d;
    if (d.finished)
        return {};
    // Marked first, so any later write() fails and a second finish() or the destructor's call does
    // nothing.
    d.finished = true;
    bool ok = true;
    // Whatever is left is less than one frame and goes out as a shorter last frame.
    const auto rest = int(d.pending.size()) / d.channels;
    if (rest > 0)
        ok = d.encode(d.pending.data(), rest);
    d.pending.clear();
    // A null frame tells the encoder to flush; drain() then writes what it still held. Each step
    // runs even when an earlier one failed, and ok keeps the first failure.
    ok = avcodec_send_frame(d.encoder, nullptr) == 0 && d.drain() && ok;
    // The trailer is what makes the file playable: written even after a failed packet.
    ok = av_write_trailer(d.format) >= 0 && ok; // a fragmented file gives its index size
    // Only here does the file's last buffered data reach the disk, so a full disk may show up at
    // this point.
    ok = avio_closep(&d.format->pb) == 0 && ok;
    d.ioOpen = false;
    if (!ok)
        return std::unexpected(Error::writeFailed);
    return {};
}

} // namespace AudioTools
