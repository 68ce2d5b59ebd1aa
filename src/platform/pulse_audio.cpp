#include "platform/pulse_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include <pulse/pulseaudio.h>

#include "platform/pulse_connection.h"

namespace {

constexpr pa_usec_t kFragment = 50 * PA_USEC_PER_MSEC;
// Waited-for fragments to take at stop: the first may already have been on its way.
constexpr int kFragmentsToDrain = 2;
constexpr auto kDrainTimeout = std::chrono::milliseconds(300);
// The longest wait for the server's answer: a hung server must not hang the caller.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);
constexpr float kSilenceDb = -160.0f;
// The server hands a stream its audio in pieces as small as its busiest client plays them: a
// monitor behind a low-latency output gets hundreds a second, whatever fragment size the
// stream asks for (the fragment size only caps a piece), and each costs several system calls
// to take. Once the capture has taken all there is, it rests this long, so the next pieces
// gather in the socket and are taken in one go. The level meter, which ticks every tenth of a
// second, so sees a fresh level about once a tick; a stop ends the rest at once.
constexpr auto kGatherPause = std::chrono::milliseconds(100);

} // namespace

namespace PulseAudio {

bool hasInputSource() {
    PulseConnection connection(kAnswerTimeout);
    if (!connection.connect())
        return false;
    struct Query {
        bool found = false;
        bool done = false;
    } query;
    (void)connection.finish(
        pa_context_get_source_info_list(
            connection.context(),
            [](pa_context*, const pa_source_info* info, int endOfList, void* data) {
                auto* query = static_cast<Query*>(data);
                if (endOfList)
                    query->done = true;
                else if (info && info->monitor_of_sink == PA_INVALID_INDEX)
                    query->found = true;
            },
            &query),
        query.done);
    return query.found;
}

} // namespace PulseAudio

struct PulseCapture::Private {
    PulseConnection connection{kAnswerTimeout};
    pa_stream* stream = nullptr;
    std::thread thread;
    std::atomic<bool> quit{false};
};

PulseCapture::PulseCapture() = default;

PulseCapture::~PulseCapture() {
    stop();
}

double PulseCapture::seconds() const {
    return m_options.sampleRate > 0 ? double(frames()) / m_options.sampleRate : 0.0;
}

std::expected<void, QString> PulseCapture::start(const Options& options) {
    stop();
    m_options = options;
    m_frames = 0;
    m_levelDb = kSilenceDb;
    m_windowSquares = 0;
    m_windowFrames = 0;
    m_caughtUp = false;
    {
        const std::lock_guard lock(m_queueMutex);
        m_queue.clear();
        m_ended = false;
        m_deliveriesSinceStop = -1;
    }

    m_d = std::make_unique<Private>();
    auto& connection = m_d->connection;
    if (auto opened = connection.connect(); !opened) {
        m_d.reset();
        finish();
        return opened;
    }

    const pa_sample_spec spec{
        PA_SAMPLE_FLOAT32LE, uint32_t(options.sampleRate), uint8_t(options.channels)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);
    auto* stream
        = pa_stream_new(connection.context(), options.streamName.toUtf8().constData(), &spec, &map);
    if (!stream) {
        auto error = connection.error();
        stop();
        return std::unexpected(error);
    }
    m_d->stream = stream;
    pa_stream_set_state_callback(
        stream,
        [](pa_stream* stream, void* data) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
                static_cast<PulseCapture*>(data)->finish();
        },
        this);
    pa_stream_set_read_callback(
        stream,
        [](pa_stream* stream, size_t readable, void* data) {
            auto* self = static_cast<PulseCapture*>(data);
            const void* samples = nullptr;
            size_t bytes = 0;
            // Every call into the library here costs a system call (its fork check), and
            // pieces come hundreds of times a second: only what the callback was told is
            // readable is taken, without asking again.
            for (; readable > 0; readable -= std::min(readable, bytes)) {
                if (pa_stream_peek(stream, &samples, &bytes) < 0 || bytes == 0)
                    return;
                // A hole (no data) still stands for time that passed: it becomes silence.
                self->deliver(static_cast<const float*>(samples), bytes / sizeof(float));
                pa_stream_drop(stream);
            }
            self->afterPiece();
        },
        this);

    // Small fragments: with the server's default the last second would never arrive.
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    attributes.tlength = uint32_t(-1);
    attributes.prebuf = uint32_t(-1);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(pa_usec_to_bytes(kFragment, &spec));
    const auto source = options.source.toUtf8();
    std::expected<void, QString> result;
    if (pa_stream_connect_record(stream, source.isEmpty() ? nullptr : source.constData(),
            &attributes, PA_STREAM_ADJUST_LATENCY)
        < 0) {
        result = std::unexpected(connection.error());
    } else if (!connection.runUntil([stream] {
                   const auto state = pa_stream_get_state(stream);
                   return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
               })) {
        result = std::unexpected(PulseConnection::timeoutError());
    } else if (pa_stream_get_state(stream) != PA_STREAM_READY) {
        result = std::unexpected(connection.error());
    }
    if (!result) {
        stop();
        return result;
    }
    // From here on only the capture's thread touches the connection, until stop() joins it.
    m_d->thread = std::thread([this] { run(); });
    return {};
}

void PulseCapture::run() {
    auto& loop = m_d->connection.loop();
    while (!m_d->quit) {
        if (loop.iterate(std::chrono::milliseconds(0)) > 0)
            continue;
        // Everything sent so far is taken. While a stop waits for the rest there is no pause,
        // and the next piece is known to have been sent after this moment.
        const bool stopping = draining();
        if (!stopping)
            loop.rest(kGatherPause);
        m_caughtUp = stopping;
        loop.iterate(std::nullopt);
    }
}

void PulseCapture::deliver(const float* samples, size_t count) {
    const auto channels = size_t(std::max(1, m_options.channels));
    const auto frameCount = count / channels;
    const auto window = std::max(1, m_options.sampleRate / 10);
    for (size_t frame = 0; frame < frameCount; ++frame) {
        const double sample = samples ? samples[frame * channels] : 0.0;
        m_windowSquares += sample * sample;
        if (++m_windowFrames >= window) {
            const auto power = m_windowSquares / double(m_windowFrames);
            m_levelDb
                = power > 0 ? std::max(kSilenceDb, float(10.0 * std::log10(power))) : kSilenceDb;
            m_windowSquares = 0;
            m_windowFrames = 0;
        }
    }
    {
        const std::lock_guard lock(m_queueMutex);
        if (samples)
            m_queue.insert(m_queue.end(), samples, samples + frameCount * channels);
        else
            m_queue.resize(m_queue.size() + frameCount * channels, 0.0f);
    }
    m_frames += qint64(frameCount);
    m_queueChanged.notify_all();
}

void PulseCapture::afterPiece() {
    if (!m_caughtUp)
        return;
    m_caughtUp = false;
    {
        // Only a piece that was waited for shows that nothing sent before the stop is left.
        const std::lock_guard lock(m_queueMutex);
        if (m_deliveriesSinceStop >= 0)
            ++m_deliveriesSinceStop;
    }
    m_queueChanged.notify_all();
}

bool PulseCapture::draining() {
    const std::lock_guard lock(m_queueMutex);
    return m_deliveriesSinceStop >= 0;
}

void PulseCapture::finish() {
    {
        const std::lock_guard lock(m_queueMutex);
        m_ended = true;
        m_deliveriesSinceStop = -1;
    }
    m_queueChanged.notify_all();
}

void PulseCapture::stop() {
    if (!m_d)
        return;
    if (m_d->thread.joinable()) {
        std::unique_lock lock(m_queueMutex);
        if (!m_ended) {
            m_deliveriesSinceStop = 0;
            m_d->connection.loop().wake(); // ends the capture's rest
            m_queueChanged.wait_for(lock, kDrainTimeout,
                [this] { return m_ended || m_deliveriesSinceStop >= kFragmentsToDrain; });
        }
        lock.unlock();
        m_d->quit = true;
        m_d->connection.loop().wake();
        m_d->thread.join();
    }
    if (auto* stream = m_d->stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        m_d->stream = nullptr;
    }
    m_d.reset();
    finish();
}

bool PulseCapture::read(std::vector<float>& interleaved) {
    std::unique_lock lock(m_queueMutex);
    m_queueChanged.wait(lock, [this] { return !m_queue.empty() || m_ended; });
    if (m_queue.empty())
        return false;
    interleaved.swap(m_queue);
    m_queue.clear();
    return true;
}

namespace PulseAudio {

std::optional<QString> outputMonitor() {
    PulseConnection connection(kAnswerTimeout);
    if (!connection.connect())
        return std::nullopt;
    struct Query {
        QByteArray defaultSink = {};
        std::optional<QString> preferred = {}; // the default output's monitor
        std::optional<QString> playing = {};
        std::optional<QString> first = {};
        bool done = false;
    } query;

    (void)connection.finish(pa_context_get_server_info(
                                connection.context(),
                                [](pa_context*, const pa_server_info* info, void* data) {
                                    auto* query = static_cast<Query*>(data);
                                    if (info && info->default_sink_name)
                                        query->defaultSink = info->default_sink_name;
                                    query->done = true;
                                },
                                &query),
        query.done);
    query.done = false;
    (void)connection.finish(
        pa_context_get_sink_info_list(
            connection.context(),
            [](pa_context*, const pa_sink_info* info, int endOfList, void* data) {
                auto* query = static_cast<Query*>(data);
                if (endOfList) {
                    query->done = true;
                    return;
                }
                if (!info || !info->monitor_source_name)
                    return;
                const auto monitor = QString::fromUtf8(info->monitor_source_name);
                if (!query->first)
                    query->first = monitor;
                if (!query->playing && info->state == PA_SINK_RUNNING)
                    query->playing = monitor;
                if (info->name && query->defaultSink == info->name)
                    query->preferred = monitor;
            },
            &query),
        query.done);
    if (query.preferred)
        return query.preferred;
    return query.playing ? query.playing : query.first;
}

} // namespace PulseAudio
