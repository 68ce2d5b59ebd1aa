#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include "library/item_folder.h"

class QTimer;

// Stopped recordings that a full disk kept from being finished. Their disk is looked at every
// few seconds; once it has room again, each one's audio is finished off the GUI thread and its
// `finished` is called on the GUI thread with the seconds of audio it holds. A recording whose
// folder is gone meanwhile is dropped.
class RecordingsAwaitingSpace : public QObject {
    Q_OBJECT

public:
    explicit RecordingsAwaitingSpace(QObject* parent = nullptr);

    void add(const ItemFolder& folder, std::function<void(double seconds)> finished);
    bool contains(const QString& id) const { return m_ids.contains(id); }
    bool isEmpty() const { return m_ids.isEmpty(); }

signals:
    // A recording was added or has left (finished or gone).
    void changed();

private:
    void check();
    void remove(const QString& id);

    struct Waiting {
        ItemFolder folder;
        std::function<void(double seconds)> finished;
    };
    QList<Waiting> m_waiting; // not yet being finished
    QSet<QString> m_ids; // waiting or being finished
    QTimer* m_timer;
};
