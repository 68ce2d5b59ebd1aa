#pragma once

// Clocks in milliseconds.
namespace Clocks {

// The system's monotonic clock: one time line for every process, so a started process can
// count from a stamp its parent took.
double monotonicMs();

// The processor time of all the process's threads: on a busy machine wall-clock time varies
// with the load, this shows the work done.
double processCpuMs();

// The processor time of the calling thread: what its work costs on its core.
double threadCpuMs();

} // namespace Clocks
