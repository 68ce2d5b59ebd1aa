/*
 * Helpers around the item folders a loading benchmark wrote: one sleeps past the session cache's
 * stamp granularity, the other reads each folder's two files once.
 */
#include "support/item_folders.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include "library/paths.h"
#include "library/session_cache.h"

namespace ItemFolders {

void letAge() {
    // The granularity is in nanoseconds and becomes milliseconds, plus 200 ms margin: 1 s of
    // granularity sleeps 1,200 ms.
    QThread::msleep(SessionCache::kStampGranularityNs / 1'000'000 + 200);
}

void readListingFloor() {
    const QDir root(Paths::sessions());
    for (const auto& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        for (const auto* file : {"/session.json", "/output.txt"}) {
            QFile item(root.path() + u'/' + name + QLatin1String(file));
            if (item.open(QIODevice::ReadOnly))
                item.readAll();
        }
    }
}

} // namespace ItemFolders
