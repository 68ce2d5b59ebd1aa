#include "appstate/app_state.h"

#include <cerrno>
#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QPromise>
#include <QtConcurrent>

#include "appstate/readable_copies.h"
#include "library/background_pool.h"
#include "library/file_io.h"
#include "library/localization.h"
#include "library/panel_folders.h"
#include "library/paths.h"
#include "library/when_finished.h"
#include "platform/file_manager.h"

std::optional<QString> AppState::recordingFile(const SessionItem& target) const {
    if (target.meta.audioFile.isEmpty())
        return std::nullopt;
    const auto path = Paths::resolveInItem(target.dir, target.meta.audioFile);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> AppState::readableAudioName(const SessionItem& target) const {
    const auto source = recordingFile(target);
    if (!source)
        return std::nullopt;
    return ReadableCopies::fileName(
        target.title(), target.meta.startedAt, QFileInfo(*source).suffix());
}

std::optional<QString> AppState::readyAudioCopy(const SessionItem& target) const {
    const auto made = m_readableCopies.constFind(target.id);
    if (made == m_readableCopies.cend())
        return std::nullopt;
    const auto source = recordingFile(target);
    const auto name = readableAudioName(target);
    // A recording finished or replaced since (a note finished once its disk had room again),
    // or a copy that a program wrote into, is copied afresh.
    if (!source || !name || QFileInfo(made->path).fileName() != *name
        || FileIO::versionOf(*source) != made->source
        || FileIO::versionOf(made->path) != made->copy)
        return std::nullopt;
    return made->path;
}

QFuture<std::optional<QString>> AppState::exportableAudio(const SessionItem& target) {
    if (const auto ready = readyAudioCopy(target))
        return QtFuture::makeReadyFuture(std::optional(*ready));
    const auto id = target.id;
    if (const auto running = m_copiesInFlight.constFind(id); running != m_copiesInFlight.cend())
        return running->handedOut;
    const auto source = recordingFile(target);
    const auto name = readableAudioName(target);
    if (!source || !name || !Paths::isPathComponent(id))
        return QtFuture::makeReadyFuture(std::optional<QString>());

    // Cut off by a quit, and when the item is deleted for good.
    std::stop_source stop;
    auto job = QtConcurrent::run(
        BackgroundPool::instance(), ReadableCopies::make, *source, id, *name, stop.get_token());
    auto handedOut = std::make_shared<QPromise<std::optional<QString>>>();
    handedOut->start();
    m_copiesInFlight.insert(id, {job, handedOut->future(), stop});
    setAudioExport(audioExports.sharing, id, true);
    whenFinished(
        job, this, [this, id, source = *source, handedOut](const ReadableCopies::Made& made) {
            m_copiesInFlight.remove(id);
            setAudioExport(audioExports.sharing, id, false);
            std::optional<QString> path;
            if (!QFileInfo::exists(source)) {
                // Deleted for good while it was copied: nothing of it stays.
                removeReadableCopies({id});
            } else if (made) {
                m_readableCopies.insert(id, *made);
                path = made->path;
            } else if (made.error().code != ECANCELED) {
                showError(
                    L(QStringLiteral("Nie udało się zapisać: {}"), {made.error().description()}));
            }
            handedOut->addResult(path);
            handedOut->finish();
        });
    return handedOut->future();
}

QFuture<void> AppState::saveAudio(const SessionItem& target, const QString& destination) {
    const auto source = recordingFile(target);
    if (!source)
        return QtFuture::makeReadyFuture();
    const auto id = target.id;
    if (m_savesRunning[id]++ == 0)
        setAudioExport(audioExports.saving, id, true);
    // A quit cuts the save off: the chosen place keeps what it had, and no part of the copy stays.
    const auto copied = QtConcurrent::run(
        BackgroundPool::instance(), [source = *source, destination, stop = m_quitting.get_token()] {
            return FileIO::copyAtomically(source, destination, stop);
        });
    keepUntilQuit(QFuture<void>(copied));
    return whenFinished(copied, this, [this, id, destination](const FileIO::WriteResult& result) {
        if (--m_savesRunning[id] == 0) {
            m_savesRunning.remove(id);
            setAudioExport(audioExports.saving, id, false);
        }
        finishSave(destination, result);
    });
}

bool AppState::finishSave(const QString& destination, const FileIO::WriteResult& written) {
    if (!written) {
        showError(L(QStringLiteral("Nie udało się zapisać: {}"), {written.error().description()}));
        return false;
    }
    // Only now: a folder that is missing or refuses the file would send the next panel there.
    PanelFolders::remember(PanelFolders::Use::save, QFileInfo(destination).absolutePath());
    return true;
}

void AppState::removeReadableCopies(const QStringList& itemIds) {
    if (itemIds.isEmpty())
        return;
    for (const auto& id : itemIds) {
        m_readableCopies.remove(id);
        // A copy still being made stops at its next chunk, taking its temporary with it.
        if (const auto running = m_copiesInFlight.find(id); running != m_copiesInFlight.end())
            running->stop.request_stop();
    }
    // Unlinking a large file takes a while: the window does not wait for it.
    keepUntilQuit(QtConcurrent::run(BackgroundPool::instance(), [itemIds] {
        for (const auto& id : itemIds)
            ReadableCopies::removeOf(id);
    }));
}

void AppState::keepUntilQuit(const QFuture<void>& job) {
    m_exportJobs.removeIf([](const QFuture<void>& each) { return each.isFinished(); });
    m_exportJobs.append(job);
}

void AppState::endAudioExportsForQuit() {
    // Copies and saves still running stop at their next chunk, so the quit waits only for that.
    m_quitting.request_stop();
    for (auto& running : m_copiesInFlight)
        running.stop.request_stop();
    for (auto& running : m_copiesInFlight)
        running.job.waitForFinished();
    // A program may still read a copy handed to it until the application ends, not after.
    removeReadableCopies(m_readableCopies.keys() + m_copiesInFlight.keys());
    for (auto& job : m_exportJobs)
        job.waitForFinished();
}

void AppState::setAudioExport(QSet<QString>& set, const QString& itemId, bool running) {
    if (set.contains(itemId) == running)
        return;
    if (running)
        set.insert(itemId);
    else
        set.remove(itemId);
    emit audioExportsChanged();
}

void AppState::revealInFileManager(const SessionItem& target) const {
    const auto& note = target.outputPath;
    FileManager::reveal(note && QDir::isAbsolutePath(*note) ? *note : target.dir);
}
