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

} // namespace ProcessMemory
