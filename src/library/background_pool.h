#pragma once

class QThreadPool;

// The threads the application's own background work runs on (reading, decoding, copying,
// writing). Qt's raster engine hands parts of large fills to the global pool and waits for
// them while it paints: long work queued there would hold up the window's painting.
namespace BackgroundPool {

QThreadPool* instance();

} // namespace BackgroundPool
