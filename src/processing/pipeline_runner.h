#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>

#include "library/item_folder.h"

class QProcess;
class QTimer;

// The processing script's children: at most one per item, and one timer that asks for the
// item list to be reloaded while any of them runs. AppState owns one and decides what runs.
class PipelineRunner : public QObject {
    Q_OBJECT

public:
    explicit PipelineRunner(QObject* parent = nullptr);

    bool isRunning(const QString& itemId) const;
    QSet<QString> runningIds() const;
    // Present exactly while a child runs.
    const QTimer* refreshTimer() const { return m_refreshTimer; }

    // What the caller hears of a child, always on the GUI thread.
    struct Callbacks {
        std::function<void()> started;
        // The system's reason; the item has already left the running list.
        std::function<void(const QString& reason)> failedToStart;
        // Once the child has ended and left the running list.
        std::function<void()> finished;
    };

    // Starts `script` with bash on the item folder, its output going to a "process.log" made
    // anew. The item counts as running at once; the start itself is never waited for.
    void start(const ItemFolder& folder, const QString& script,
        const QProcessEnvironment& environment, Callbacks callbacks);

signals:
    // Every 1.5 s while a child runs.
    void refreshDue();

private:
    void updateRefreshTimer();
    // Takes the item's child off the running list; false when `child` is no longer its child.
    bool release(const QString& itemId, const QProcess* child);

    QHash<QString, QProcess*> m_running; // item id → its child
    QTimer* m_refreshTimer = nullptr;
};
