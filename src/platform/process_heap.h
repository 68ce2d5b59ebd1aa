#pragma once

// The memory this process has allocated and freed again.
namespace ProcessHeap {

// Returns to the system what is free: the C library keeps freed memory for later use, which
// after a large passing need would stay taken for the whole run.
void giveBackFreeMemory();

} // namespace ProcessHeap
