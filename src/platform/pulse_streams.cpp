#include "platform/pulse_streams.h"

#include <chrono>
#include <functional>

#include <QFile>
#include <QSet>

#include <pulse/pulseaudio.h>

namespace PulseStreams {
namespace {

constexpr auto kClientName = "Vessamoor";
// A hung server must not hold the caller for long: the detector asks again soon anyway.
constexpr auto kAnswerTimeout = std::chrono::seconds(2);
constexpr int kSliceUsec = 50'000;

QString property(const pa_proplist* list, const char* key) {
    const char* value = pa_proplist_gets(list, key);
    return value ? QString::fromUtf8(value) : QString();
}

// One short-lived connection driven on the calling thread, every wait bounded by a deadline.
class Query {
public:
    Query()
        : m_loop(pa_mainloop_new())
        , m_deadline(std::chrono::steady_clock::now() + kAnswerTimeout) { }

    ~Query() {
        if (m_context) {
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        if (m_loop)
            pa_mainloop_free(m_loop);
    }

    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    std::expected<void, QString> connect() {
        if (!m_loop)
            return std::unexpected(error());
        m_context = pa_context_new(pa_mainloop_get_api(m_loop), kClientName);
        if (!m_context
            || pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0)
            return std::unexpected(error());
        if (!runUntil([this] {
                const auto state = pa_context_get_state(m_context);
                return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
            }))
            return std::unexpected(timeout());
        if (pa_context_get_state(m_context) != PA_CONTEXT_READY)
            return std::unexpected(error());
        return {};
    }

    // Runs the operation to its end; false when the server failed or did not answer in time.
    std::expected<void, QString> finish(pa_operation* operation, const bool& done) {
        if (!operation)
            return std::unexpected(error());
        const bool answered = runUntil([&] { return done || !isGood(); });
        if (!answered)
            pa_operation_cancel(operation); // its callback must never run on a gone query
        pa_operation_unref(operation);
        if (!answered)
            return std::unexpected(timeout());
        if (!done)
            return std::unexpected(error());
        return {};
    }

    pa_context* context() const { return m_context; }

private:
    bool isGood() const { return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context)); }

    bool runUntil(const std::function<bool()>& done) {
        while (!done()) {
            if (std::chrono::steady_clock::now() >= m_deadline)
                return false;
            if (pa_mainloop_prepare(m_loop, kSliceUsec) < 0 || pa_mainloop_poll(m_loop) < 0
                || pa_mainloop_dispatch(m_loop) < 0)
                return done();
        }
        return true;
    }

    QString error() const {
        return QString::fromUtf8(
            pa_strerror(m_context ? pa_context_errno(m_context) : PA_ERR_CONNECTIONREFUSED));
    }
    static QString timeout() { return QString::fromUtf8(pa_strerror(PA_ERR_TIMEOUT)); }

    pa_mainloop* m_loop;
    pa_context* m_context = nullptr;
    std::chrono::steady_clock::time_point m_deadline;
};

struct Collected {
    bool done = false;
    QSet<quint32> monitors; // indexes of the sources that are monitors of outputs
    QList<RecordingStream> streams;
    QList<quint32> sources; // the source of each stream
};

RecordingStream streamOf(const pa_source_output_info& info) {
    RecordingStream stream;
    const auto* props = info.proplist;
    bool isNumber = false;
    const auto pid = property(props, PA_PROP_APPLICATION_PROCESS_ID).toLongLong(&isNumber);
    if (isNumber && pid > 0)
        stream.pid = pid;
    stream.applicationName = property(props, PA_PROP_APPLICATION_NAME);
    stream.binary = property(props, PA_PROP_APPLICATION_PROCESS_BINARY);
    stream.applicationId = property(props, PA_PROP_APPLICATION_ID);
    if (stream.applicationId.isEmpty())
        stream.applicationId = property(props, "pipewire.access.portal.app_id");
    stream.processName = stream.pid ? processName(*stream.pid) : QString();
    if (stream.processName.isEmpty())
        stream.processName = stream.binary;
    stream.corked = info.corked != 0;
    return stream;
}

} // namespace

std::expected<QList<RecordingStream>, QString> recordingStreams() {
    Query query;
    if (auto connected = query.connect(); !connected)
        return std::unexpected(connected.error());

    Collected sources;
    auto listed
        = query.finish(pa_context_get_source_info_list(
                           query.context(),
                           [](pa_context*, const pa_source_info* info, int endOfList, void* data) {
                               auto* collected = static_cast<Collected*>(data);
                               if (endOfList)
                                   collected->done = true;
                               else if (info && info->monitor_of_sink != PA_INVALID_INDEX)
                                   collected->monitors.insert(info->index);
                           },
                           &sources),
            sources.done);
    if (!listed)
        return std::unexpected(listed.error());

    Collected outputs;
    listed = query.finish(
        pa_context_get_source_output_info_list(
            query.context(),
            [](pa_context*, const pa_source_output_info* info, int endOfList, void* data) {
                auto* collected = static_cast<Collected*>(data);
                if (endOfList) {
                    collected->done = true;
                } else if (info) {
                    collected->streams.append(streamOf(*info));
                    collected->sources.append(info->source);
                }
            },
            &outputs),
        outputs.done);
    if (!listed)
        return std::unexpected(listed.error());

    for (qsizetype i = 0; i < outputs.streams.size(); ++i)
        outputs.streams[i].fromMonitor = sources.monitors.contains(outputs.sources[i]);
    return outputs.streams;
}

QString processName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace PulseStreams
