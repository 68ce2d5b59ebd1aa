/*
 * Lists recording streams over a short-lived connection. It asks the server first for its sources
 * and then for its source outputs, and joins the two by source index. Each query blocks in
 * PulseConnection::finish with a two-second answer limit. A failed connect or query returns the
 * server's error and no partial list. processName reads a process's comm file under /proc.
 */
#include "platform/pulse_streams.h"

#include <chrono>

#include <QFile>
#include <QSet>

#include <pulse/pulseaudio.h>

#include "platform/pulse_connection.h"

namespace PulseStreams {
namespace {

// A hung server must not hold the caller for long: the detector asks again soon anyway.
constexpr auto kAnswerTimeout = std::chrono::seconds(2);

// A missing key gives a null QString, which counts as empty.
QString property(const pa_proplist* list, const char* key) {
    const char* value = pa_proplist_gets(list, key);
    return value ? QString::fromUtf8(value) : QString();
}

// Filled by the library's callbacks while finish() runs; `done` is set on the end-of-list call.
// Both queries use this struct, each filling only some of its fields.
struct Collected {
    bool done = false;
    QSet<quint32> monitors; // indexes of the sources that are monitors of outputs
    QList<RecordingStream> streams;
    QList<quint32> sources; // the source of each stream
};

// The pid is kept only when the property parses as a number above 0, so "0" or text leaves it
// absent. processName falls back to the binary when /proc cannot be read, for example because the
// process has ended.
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
    PulseConnection query(kAnswerTimeout);
    if (auto connected = query.connect(); !connected)
        return std::unexpected(connected.error());

    // First query: a source whose monitor_of_sink is a valid index is a monitor of an output.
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
                    // The source index sits at the same position as its stream, for the join
                    // below.
                    collected->sources.append(info->source);
                }
            },
            &outputs),
        outputs.done);
    if (!listed)
        return std::unexpected(listed.error());

    // With monitors {3}, a stream on source 3 gets fromMonitor true and one on source 1 gets
    // false. A source missing from the first list, such as one added between the two queries,
    // gives false.
    for (qsizetype i = 0; i < outputs.streams.size(); ++i)
        outputs.streams[i].fromMonitor = sources.monitors.contains(outputs.sources[i]);
    return outputs.streams;
}

QString processName(qint64 pid) {
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!comm.open(QIODevice::ReadOnly))
        return {};
    // comm ends with a newline; trimmed() removes it.
    return QString::fromUtf8(comm.readAll()).trimmed();
}

} // namespace PulseStreams
