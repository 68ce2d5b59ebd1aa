#pragma once

#include <QtGlobal>

// The resident memory of this test process, from /proc/self/status, in bytes (-1 when it cannot
// be read).
namespace ProcessMemory {

qint64 now();
// The most it held since it started or since the peak was last reset.
qint64 peak();
// Makes the peak start again from now; false where the kernel does not allow it.
bool resetPeak();
// What the heap holds allocated now, in bytes: unlike the resident memory, not what earlier
// frees left in the process.
qint64 heapInUse();

// Whether memory figures tell what the application costs: under AddressSanitizer, freed memory
// stays resident in its quarantine and every allocation carries shadow memory.
constexpr bool reflectsTheApplication() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

} // namespace ProcessMemory
