#include "library/settings_in_background.h"

#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QtConcurrent/QtConcurrentRun>

#include "library/background_pool.h"

namespace SettingsInBackground {

namespace {

QMutex pendingLock; // held only while values are handed over
QHash<QString, QVariant> pending;
QMutex writingLock; // one write at a time: the one that takes the values last stores them last

void writePending() {
    const QMutexLocker writing(&writingLock);
    QHash<QString, QVariant> values;
    {
        const QMutexLocker handing(&pendingLock);
        values.swap(pending);
    }
    if (values.isEmpty())
        return;
    QSettings settings;
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        settings.setValue(value.key(), value.value());
}

} // namespace

void setValue(const QString& key, const QVariant& value) {
    {
        const QMutexLocker handing(&pendingLock);
        pending.insert(key, value);
    }
    (void)QtConcurrent::run(BackgroundPool::instance(), writePending);
}

} // namespace SettingsInBackground
