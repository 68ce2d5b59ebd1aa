// AppState: recordings that did not end with a stop. Quitting finishes the running one; one cut
// off by a crash is finished at the next start, and the user is told.
#include "appstate/app_state.h"

#include <QFile>
#include <QFutureWatcher>
#include <QSettings>
#include <QtConcurrent>

#include "capture/recording.h"
#include "capture/recording_controller.h"
#include "library/background_pool.h"
#include "library/localization.h"

namespace {

// Item folders finished as the application quit (a recording whose audio was still being made,
// an import whose material had arrived); their processing waits for the next start.
const QString kUnprocessedKey = QStringLiteral("unprocessedRecordings");
// Making "audio.m4a" of a note without system audio is a copy; a mix takes a few seconds.
constexpr int kQuitWaitMs = 20000;

// A note whose recording never reached its stop: the stop writes the duration.
bool wasCutOff(const SessionItem& item) {
    return item.meta.kind == QLatin1String("note") && !item.meta.duration
        && QFile::exists(item.dir + QStringLiteral("/mic.m4a"));
}

} // namespace

void AppState::finishRecordingsForQuit() {
    if (recording.isRecording)
        stopNote();
    processAtNextStart(m_recorder->finishForQuit(kQuitWaitMs));
}

void AppState::processAtNextStart(const QStringList& dirs) {
    if (dirs.isEmpty())
        return;
    QSettings settings;
    auto unprocessed = settings.value(kUnprocessedKey).toStringList();
    for (const auto& dir : dirs) {
        if (!unprocessed.contains(dir))
            unprocessed.append(dir);
    }
    settings.setValue(kUnprocessedKey, unprocessed);
}

void AppState::finishInterruptedRecordings() {
    const bool analyze = config.autoAnalyze.value_or(true);
    QSettings settings;
    const auto unprocessed = settings.value(kUnprocessedKey).toStringList();
    settings.remove(kUnprocessedKey);

    QList<ItemFolder> cutOff;
    for (const auto& item : std::as_const(sessions)) {
        if (recording.item && recording.item->folder.id == item.id)
            continue;
        if (!wasCutOff(item)) {
            if (unprocessed.contains(item.dir))
                process(item.folder(), analyze);
        } else if (Recording::hasRoomToFinish(item.dir)) {
            cutOff.append(item.folder());
        } else {
            awaitRoom(item.folder(), std::nullopt); // its status shows that it waits
        }
    }
    if (cutOff.isEmpty())
        return;

    auto* watcher = new QFutureWatcher<QList<double>>(this);
    connect(watcher, &QFutureWatcher<QList<double>>::finished, this, [this, watcher, cutOff] {
        watcher->deleteLater();
        const auto seconds = watcher->result();
        const bool analyze = config.autoAnalyze.value_or(true);
        for (qsizetype i = 0; i < cutOff.size(); ++i) {
            updateMeta(cutOff[i], [&](SessionMeta& meta) { meta.duration = seconds[i]; });
            process(cutOff[i], analyze);
        }
        showError(L(QStringLiteral("{} nagrań zostało przerwanych, gdy program się zamknął; "
                                   "zapisano je i trwa ich przetwarzanie."),
            cutOff.size(), {QString::number(cutOff.size())}));
    });
    watcher->setFuture(QtConcurrent::run(BackgroundPool::instance(), [cutOff] {
        QList<double> seconds;
        for (const auto& folder : cutOff)
            seconds.append(Recording::finishInterrupted(folder.dir));
        return seconds;
    }));
}
