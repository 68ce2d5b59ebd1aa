#pragma once

#include <expected>
#include <functional>
#include <optional>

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

    // The application's resource folder, where "pipeline/process.sh" is looked for: the
    // executable's folder unless set otherwise.
    void setResourceFolder(const QString& folder);
    // A file of the resource folder by its relative path; absent when it is not a file there.
    std::optional<QString> resource(const QString& relativePath) const;
    // The script in the resource folder; absent when it is not a file there.
    std::optional<QString> script() const;

    bool isRunning(const QString& itemId) const;
    QSet<QString> runningIds() const;
    // Present exactly while a child runs.
    const QTimer* refreshTimer() const { return m_refreshTimer; }

    // Starts `script` with bash on the item folder, its output going to a "process.log" made
    // anew. `finished` is called on the GUI thread once the child has ended and left the
    // running list. The system's reason when the child does not start.
    std::expected<void, QString> start(const ItemFolder& folder, const QString& script,
        const QProcessEnvironment& environment, std::function<void()> finished);

signals:
    // Every 1.5 s while a child runs.
    void refreshDue();

private:
    void updateRefreshTimer();

    QString m_resourceFolder;
    QHash<QString, QProcess*> m_running; // item id → its child
    QTimer* m_refreshTimer = nullptr;
};
