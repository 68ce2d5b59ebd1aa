/*
 * Reads three POSIX clocks through one helper that turns the clock's seconds and nanoseconds into
 * fractional milliseconds.
 */
#include "support/clocks.h"

#include <ctime>

namespace {

double millisecondsOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    // Seconds times 1000 plus nanoseconds over a million: 2 s and 500,000 ns give 2000.5 ms.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace

namespace Clocks {

double monotonicMs() {
    return millisecondsOn(CLOCK_MONOTONIC);
}

double processCpuMs() {
    return millisecondsOn(CLOCK_PROCESS_CPUTIME_ID);
}

double threadCpuMs() {
    return millisecondsOn(CLOCK_THREAD_CPUTIME_ID);
}

} // namespace Clocks
