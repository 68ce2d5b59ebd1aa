/*
 * Peak resident memory from getrusage; ru_maxrss counts kilobytes on Linux.
 */
#include "support/memory.h"

#include <sys/resource.h>

namespace Memory {

double peakMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace Memory
