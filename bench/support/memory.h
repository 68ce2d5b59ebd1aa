#pragma once

// The memory a benchmark's process holds.
namespace Memory {

// The most resident memory this process has held so far, in MB.
double peakMB();

} // namespace Memory
