/*
 * Records one PulseCapture source into a file through a Writer on a dedicated encoder thread.
 * start opens the writer, either at once or at the first samples, then starts the capture and
 * launches encode. stop wakes the encoder's wait, stops the capture and joins the thread, which
 * finishes the file. m_wroteSamples and m_writeFailed are atomics because the encoder sets them
 * while other threads read them.
 */
#include "capture/source_recording.h"

#include <chrono>
#include <vector>

#include <QFile>

namespace {

constexpr auto kBatchInterval = std::chrono::milliseconds(100);

} // namespace

SourceRecording::SourceRecording(Target target)
    : m_target(std::move(target)) {
}

SourceRecording::~SourceRecording() {
    // Joining here keeps the encoder thread from outliving the object it points to.
    stop();
}

std::expected<std::unique_ptr<SourceRecording>, QString> SourceRecording::start(
    const PulseCapture::Options& source, const Target& target) {
    std::unique_ptr<AudioTools::Writer> writer;
    if (!target.fileAtFirstSamples) {
        auto created = AudioTools::Writer::create(target.path, target.format);
        if (!created)
            return std::unexpected(created.error().description());
        writer = std::move(*created);
    }
    std::unique_ptr<SourceRecording> recording(new SourceRecording(target));
    if (auto started = recording->m_capture.start(source); !started) {
        writer.reset();
        if (!target.fileAtFirstSamples)
            QFile::remove(target.path);
        // Marked stopped, so the destructor neither stops a capture that never started nor joins a
        // thread that was never made.
        recording->m_stopped = true;
        return std::unexpected(started.error());
    }
    recording->m_encoder
        = std::thread([raw = recording.get(), writer = std::move(writer)]() mutable {
              raw->encode(std::move(writer));
          });
    return recording;
}

void SourceRecording::encode(std::unique_ptr<AudioTools::Writer> writer) {
    std::vector<float> samples;
    bool failed = false;
    while (m_capture.read(samples)) {
        // After a failed write the samples are still taken, so they do not pile up.
        if (!failed && !writer) {
            auto created = AudioTools::Writer::create(m_target.path, m_target.format);
            // A failed creation sets failed for good, so writer is non-null whenever write is
            // reached.
            if (created)
                writer = std::move(*created);
            else
                failed = true;
        }
        if (!failed) {
            if (writer->write(samples))
                m_wroteSamples = true;
            else
                failed = true;
        }
        if (failed)
            m_writeFailed = true;
        // A few batches a second rather than one for each small fragment the server sends; a
        // stop ends the wait at once.
        std::unique_lock lock(m_stopMutex);
        m_stopRequested.wait_for(lock, kBatchInterval, [this] { return m_stopping; });
    }
    if (writer)
        (void)writer->finish();
}

bool SourceRecording::stop() {
    if (!m_stopped) {
        m_stopped = true;
        {
            const std::lock_guard lock(m_stopMutex);
            // Set under the mutex, so the encoder cannot check the predicate and then miss the
            // notification.
            m_stopping = true;
        }
        m_stopRequested.notify_all();
        m_capture.stop();
        if (m_encoder.joinable())
            m_encoder.join();
    }
    return m_wroteSamples;
}
