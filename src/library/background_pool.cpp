/*
 * A process-wide thread pool, kept apart from Qt's global pool.
 */
#include "library/background_pool.h"

#include <QThreadPool>

namespace BackgroundPool {

QThreadPool* instance() {
    static QThreadPool pool;
    return &pool;
}

} // namespace BackgroundPool
