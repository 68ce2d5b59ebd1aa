/*
 * Reads memory figures for the current Linux process: resident and peak sizes come from
 * /proc/self/status, the peak is reset through /proc/self/clear_refs, and heap use comes from
 * glibc's mallinfo2.
 */
#include "process_memory.h"

#include <malloc.h>

#include <QFile>

namespace ProcessMemory {

namespace {

qint64 field(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const auto& line : status.readAll().split('\n')) {
        // Matching the name plus its colon avoids hitting other fields that start with the same
        // letters; "VmRSS:   1234 kB" gives 1234 * 1024 bytes.
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

qint64 now() {
    return field("VmRSS");
}

qint64 peak() {
    return field("VmHWM");
}

bool resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs asks the kernel to reset the peak resident size.
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

qint64 heapInUse() {
    const auto heap = ::mallinfo2();
    // Counts allocated bytes in both heap chunks and separately mapped large blocks.
    return qint64(heap.uordblks + heap.hblkhd);
}

} // namespace ProcessMemory
