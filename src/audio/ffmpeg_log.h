#pragma once

// FFmpeg reports progress and statistics on standard error (each AAC encoder its "Qavg: …" when
// it closes); only its warnings and errors concern a user.
namespace AudioTools {

// Limits FFmpeg's log to warnings and errors, once per process; safe from any thread.
void limitFfmpegLog();

} // namespace AudioTools
