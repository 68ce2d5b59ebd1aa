#include "platform/pulse_audio.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <pulse/pulseaudio.h>

namespace {

constexpr auto kClientName = "Vessamoor";
constexpr pa_usec_t kFragment = 50 * PA_USEC_PER_MSEC;
// Waited-for fragments to take at stop: the first may already have been on its way.
constexpr int kFragmentsToDrain = 2;
constexpr auto kDrainTimeout = std::chrono::milliseconds(300);
// The longest wait for the server's answer: a hung server must not hang the caller.
constexpr auto kAnswerTimeout = std::chrono::seconds(5);
constexpr float kSilenceDb = -160.0f;
// A server may hand a stream its audio in hundreds of tiny pieces a second (a monitor behind a
// low-latency output does), each one a wake-up of the loop thread. Once the thread has caught
// up it rests this long, so the next pieces gather in the socket and are taken together.
constexpr auto kGatherPause = std::chrono::milliseconds(40);
// A piece that came later than this after the last one was waited for: the thread had taken
// everything the server sent before it.
constexpr auto kCaughtUpGap = std::chrono::milliseconds(1);
// After each rest the thread stays awake at least this long, so it always keeps up.
constexpr auto kAwakeAfterPause = std::chrono::milliseconds(5);

QString serverError(pa_context* context) {
    return QString::fromUtf8(pa_strerror(context ? pa_context_errno(context) : PA_ERR_UNKNOWN));
}

QString timeoutError() {
    return QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT));
}

// Waits on the loop, its lock held, until `done` holds; false when the server has not answered
// in time. A timer on the loop wakes the wait, as the loop's own wait has no timeout.
template <typename Done> bool waitForAnswer(pa_threaded_mainloop* loop, Done done) {
    struct Timer {
        pa_threaded_mainloop* loop;
        bool expired = false;
    } timer{loop};
    auto* api = pa_threaded_mainloop_get_api(loop);
    timeval deadline{};
    pa_gettimeofday(&deadline);
    pa_timeval_add(&deadline,
        pa_usec_t(std::chrono::duration_cast<std::chrono::microseconds>(kAnswerTimeout).count()));
    auto* event = api->time_new(
        api, &deadline,
        [](pa_mainloop_api*, pa_time_event*, const timeval*, void* data) {
            auto* timer = static_cast<Timer*>(data);
            timer->expired = true;
            pa_threaded_mainloop_signal(timer->loop, 0);
        },
        &timer);
    while (!done() && !timer.expired)
        pa_threaded_mainloop_wait(loop);
    api->time_free(event);
    return done();
}

// One client connection, driven by the library's own thread.
struct Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;

    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    std::expected<void, QString> open() {
        loop = pa_threaded_mainloop_new();
        if (!loop)
            return std::unexpected(serverError(nullptr));
        context = pa_context_new(pa_threaded_mainloop_get_api(loop), kClientName);
        if (!context)
            return std::unexpected(serverError(nullptr));
        pa_context_set_state_callback(
            context,
            [](pa_context*, void* loop) {
                pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
            },
            loop);
        pa_threaded_mainloop_lock(loop);
        std::expected<void, QString> result;
        if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
            || pa_threaded_mainloop_start(loop) < 0) {
            result = std::unexpected(serverError(context));
        } else if (!waitForAnswer(loop, [this] {
                       const auto state = pa_context_get_state(context);
                       return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
                   })) {
            result = std::unexpected(timeoutError());
        } else if (pa_context_get_state(context) != PA_CONTEXT_READY) {
            result = std::unexpected(serverError(context));
        }
        pa_threaded_mainloop_unlock(loop);
        return result;
    }

    bool isGood() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

    void close() {
        if (context) {
            pa_threaded_mainloop_lock(loop);
            pa_context_set_state_callback(context, nullptr, nullptr);
            pa_context_disconnect(context);
            pa_context_unref(context);
            pa_threaded_mainloop_unlock(loop);
            context = nullptr;
        }
        if (loop) {
            pa_threaded_mainloop_stop(loop);
            pa_threaded_mainloop_free(loop);
            loop = nullptr;
        }
    }
};

} // namespace

namespace PulseAudio {

bool hasInputSource() {
    Connection connection;
    if (!connection.open())
        return false;
    struct Query {
        pa_threaded_mainloop* loop;
        bool found = false;
        bool done = false;
    } query{connection.loop};

    pa_threaded_mainloop_lock(connection.loop);
    auto* operation = pa_context_get_source_info_list(
        connection.context,
        [](pa_context*, const pa_source_info* info, int endOfList, void* data) {
            auto* query = static_cast<Query*>(data);
            if (endOfList) {
                query->done = true;
                pa_threaded_mainloop_signal(query->loop, 0);
            } else if (info && info->monitor_of_sink == PA_INVALID_INDEX) {
                query->found = true;
            }
        },
        &query);
    if (operation) {
        if (!waitForAnswer(connection.loop, [&] { return query.done || !connection.isGood(); }))
            pa_operation_cancel(operation); // its callback must never see `query` again
        pa_operation_unref(operation);
    }
    pa_threaded_mainloop_unlock(connection.loop);
    return query.found;
}

} // namespace PulseAudio

struct PulseCapture::Private {
    Connection connection;
    pa_stream* stream = nullptr;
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
    {
        const std::lock_guard lock(m_queueMutex);
        m_queue.clear();
        m_ended = false;
        m_deliveriesSinceStop = -1;
    }

    m_d = std::make_unique<Private>();
    if (auto opened = m_d->connection.open(); !opened) {
        m_d.reset();
        finish();
        return opened;
    }
    auto* loop = m_d->connection.loop;
    auto* context = m_d->connection.context;

    const pa_sample_spec spec{
        PA_SAMPLE_FLOAT32LE, uint32_t(options.sampleRate), uint8_t(options.channels)};
    pa_channel_map map;
    pa_channel_map_init_auto(&map, spec.channels, PA_CHANNEL_MAP_DEFAULT);

    pa_threaded_mainloop_lock(loop);
    std::expected<void, QString> result;
    auto* stream = pa_stream_new(context, options.streamName.toUtf8().constData(), &spec, &map);
    if (!stream) {
        result = std::unexpected(serverError(context));
    } else {
        m_d->stream = stream;
        pa_stream_set_state_callback(
            stream,
            [](pa_stream* stream, void* data) {
                auto* self = static_cast<PulseCapture*>(data);
                if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)))
                    self->finish();
                pa_threaded_mainloop_signal(self->m_d->connection.loop, 0);
            },
            this);
        pa_stream_set_read_callback(
            stream,
            [](pa_stream* stream, size_t readable, void* data) {
                auto* self = static_cast<PulseCapture*>(data);
                const auto arrived = std::chrono::steady_clock::now();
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
                self->afterPieces(arrived);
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
        if (pa_stream_connect_record(stream, source.isEmpty() ? nullptr : source.constData(),
                &attributes, PA_STREAM_ADJUST_LATENCY)
            < 0) {
            result = std::unexpected(serverError(context));
        } else if (!waitForAnswer(loop, [stream] {
                       const auto state = pa_stream_get_state(stream);
                       return state == PA_STREAM_READY || !PA_STREAM_IS_GOOD(state);
                   })) {
            result = std::unexpected(timeoutError());
        } else if (pa_stream_get_state(stream) != PA_STREAM_READY) {
            result = std::unexpected(serverError(context));
        }
    }
    pa_threaded_mainloop_unlock(loop);
    if (!result)
        stop();
    return result;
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

void PulseCapture::afterPieces(std::chrono::steady_clock::time_point arrived) {
    const bool waited = arrived - m_lastPiece > kCaughtUpGap;
    std::unique_lock lock(m_queueMutex);
    if (m_deliveriesSinceStop >= 0) {
        // Only a piece that was waited for shows that nothing sent before the stop is left.
        if (waited)
            ++m_deliveriesSinceStop;
        lock.unlock();
        m_queueChanged.notify_all();
    } else if (waited && arrived - m_pauseEnded >= kAwakeAfterPause) {
        // A stop ends the rest at once.
        m_queueChanged.wait_for(
            lock, kGatherPause, [this] { return m_ended || m_deliveriesSinceStop >= 0; });
        m_pauseEnded = std::chrono::steady_clock::now();
    }
    m_lastPiece = std::chrono::steady_clock::now();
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
    if (m_d->stream) {
        std::unique_lock lock(m_queueMutex);
        if (!m_ended) {
            m_deliveriesSinceStop = 0;
            m_queueChanged.notify_all(); // ends the server thread's rest
            m_queueChanged.wait_for(lock, kDrainTimeout,
                [this] { return m_ended || m_deliveriesSinceStop >= kFragmentsToDrain; });
        }
    }
    if (auto* stream = m_d->stream) {
        auto* loop = m_d->connection.loop;
        pa_threaded_mainloop_lock(loop);
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_read_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        pa_threaded_mainloop_unlock(loop);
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
    Connection connection;
    if (!connection.open())
        return std::nullopt;
    struct Query {
        pa_threaded_mainloop* loop;
        QByteArray defaultSink = {};
        std::optional<QString> preferred = {}; // the default output's monitor
        std::optional<QString> playing = {};
        std::optional<QString> first = {};
        bool done = false;
    } query{connection.loop};
    // Runs one request to its end, or until the server stops answering.
    const auto await = [&](pa_operation* operation) {
        if (!operation)
            return;
        if (!waitForAnswer(connection.loop, [&] { return query.done || !connection.isGood(); }))
            pa_operation_cancel(operation); // its callback must never see `query` again
        pa_operation_unref(operation);
    };

    pa_threaded_mainloop_lock(connection.loop);
    await(pa_context_get_server_info(
        connection.context,
        [](pa_context*, const pa_server_info* info, void* data) {
            auto* query = static_cast<Query*>(data);
            if (info && info->default_sink_name)
                query->defaultSink = info->default_sink_name;
            query->done = true;
            pa_threaded_mainloop_signal(query->loop, 0);
        },
        &query));
    query.done = false;
    await(pa_context_get_sink_info_list(
        connection.context,
        [](pa_context*, const pa_sink_info* info, int endOfList, void* data) {
            auto* query = static_cast<Query*>(data);
            if (endOfList) {
                query->done = true;
                pa_threaded_mainloop_signal(query->loop, 0);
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
        &query));
    pa_threaded_mainloop_unlock(connection.loop);
    if (query.preferred)
        return query.preferred;
    return query.playing ? query.playing : query.first;
}

} // namespace PulseAudio
