/*
 * Holds stopped recordings until their disk has room, looking every two seconds with a timer that
 * runs only while some wait. Each check takes the whole waiting list and puts back those still
 * short of room. It drops those whose folder is gone and sends the rest to the background pool.
 * m_ids covers both waiting and in-progress entries, so an id is let go only once its audio is
 * finished or its folder has vanished.
 */
#include "capture/recordings_awaiting_space.h"

#include <QDir>
#include <QFutureWatcher>
#include <QTimer>
#include <QtConcurrent>

#include "capture/recording.h"
#include "library/background_pool.h"

namespace {

// A look at the disk is one statfs call: cheap enough to take often, so the note is finished
// soon after the user has made room.
constexpr int kCheckInterval = 2000; // ms

} // namespace

RecordingsAwaitingSpace::RecordingsAwaitingSpace(QObject* parent)
    : QObject(parent)
    , m_timer(new QTimer(this)) {
    m_timer->setInterval(kCheckInterval);
    connect(m_timer, &QTimer::timeout, this, &RecordingsAwaitingSpace::check);
}

void RecordingsAwaitingSpace::add(
    const ItemFolder& folder, std::function<void(double seconds)> finished) {
    // A folder already waiting or being finished is not added twice, and the second `finished` is
    // dropped.
    if (m_ids.contains(folder.id))
        return;
    m_ids.insert(folder.id);
    m_waiting.append({folder, std::move(finished)});
    m_timer->start();
    emit changed();
}

void RecordingsAwaitingSpace::check() {
    // The list is taken whole; only entries still short of room are put back.
    for (auto& waiting : std::exchange(m_waiting, {})) {
        const auto& folder = waiting.folder;
        if (!QDir(folder.dir).exists()) {
            remove(folder.id);
            continue;
        }
        if (!Recording::hasRoomToFinish(folder.dir)) {
            m_waiting.append(std::move(waiting));
            continue;
        }
        auto* watcher = new QFutureWatcher<double>(this);
        connect(watcher, &QFutureWatcherBase::finished, this,
            [this, watcher, id = folder.id, finished = std::move(waiting.finished)] {
                watcher->deleteLater();
                // The id is released before `finished` runs, so contains is already false inside
                // it.
                remove(id);
                finished(watcher->result());
            });
        watcher->setFuture(
            QtConcurrent::run(BackgroundPool::instance(), [dir = folder.dir] { return Recording::finishInterrupted(dir); }));
    }
    // With nothing left waiting, the timer stops until the next add.
    if (m_waiting.isEmpty())
        m_timer->stop();
}

void RecordingsAwaitingSpace::remove(const QString& id) {
    m_ids.remove(id);
    emit changed();
}
