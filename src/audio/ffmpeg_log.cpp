/*
 * Sets FFmpeg's process-wide log level to warnings exactly once through std::call_once, however
 * many threads call it.
 */
#include "audio/ffmpeg_log.h"

#include <mutex>

extern "C" {
#include <libavutil/log.h>
}

namespace AudioTools {

void limitFfmpegLog() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_WARNING); });
}

} // namespace AudioTools
