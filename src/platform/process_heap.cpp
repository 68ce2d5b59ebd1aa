/*
 * Calls glibc's malloc_trim with zero padding to release free heap memory.
 */
#include "platform/process_heap.h"

#include <malloc.h>

namespace ProcessHeap {

void giveBackFreeMemory() {
    malloc_trim(0);
}

} // namespace ProcessHeap
