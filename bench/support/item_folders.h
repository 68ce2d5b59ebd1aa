#pragma once

// What the benchmarks of loading the library do around the item folders they wrote.
namespace ItemFolders {

// Waits until the folders just written are older than the stamp granularity: younger ones are
// read again on every reload.
void letAge();

// Reads each item's session.json and output.txt once: what any listing has to do, the floor
// of loading the library.
void readListingFloor();

} // namespace ItemFolders
