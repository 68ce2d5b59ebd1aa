#include "appstate/app_state.h"

#include <algorithm>
#include <cerrno>
#include <cmath>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "capture/recording_controller.h"
#include "integrations/keychain.h"
#include "library/config_store.h"
#include "library/localization.h"
#include "library/paths.h"
#include "library/settings_in_background.h"
#include "processing/pipeline_runner.h"
#include "projectstate/state_update_runner.h"

AppState::AppState(QObject* parent)
    : AppState(FirstLoad::now, parent) {
}

AppState::AppState(FirstLoad firstLoad, QObject* parent)
    : QObject(parent)
    , m_recorder(std::make_unique<RecordingController>(recording))
    , m_pipeline(std::make_unique<PipelineRunner>())
    , m_sessionCache(std::make_unique<SessionCache>())
    , m_stateUpdateRun(std::make_unique<StateUpdateRunner>(*this)) {
    connect(m_recorder.get(), &RecordingController::metered, this, &AppState::levelChanged);
    connect(
        m_recorder.get(), &RecordingController::writeFailed, this, &AppState::stopAfterFailedWrite);
    connect(
        m_pipeline.get(), &PipelineRunner::refreshDue, this, &AppState::reloadSessionsInBackground);
    connect(&m_recorder->awaitingSpace(), &RecordingsAwaitingSpace::changed, this,
        &AppState::reloadSessionsInBackground);
    // However the application ends its event loop, a running recording is finished first.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &AppState::finishRecordingsForQuit);

    integrations.figmaAccount = Keychain::get(QStringLiteral("figma-account"));
    integrations.gmailAccount = Keychain::get(QStringLiteral("gmail-account"));
    // Looked up before the configured language applies: the system language decides.
    phone.status = L(QStringLiteral("Wyłączone"));

    config = ConfigStore::load();
    // Moved aside now rather than at the first write, so the user can be told where it is.
    if (const auto aside = ConfigStore::keepBrokenAside(); !aside)
        brokenConfigKept = Paths::config();
    else if (*aside)
        brokenConfigKept = **aside;
    UILang::setSetting(config.uiLanguage.value_or(QString()));
    // One listing at a time: the session cache is not shared between threads.
    m_listingThread.setMaxThreadCount(1);
    if (firstLoad == FirstLoad::now) {
        reloadSessions();
    } else {
        m_loading = true;
        reloadSessionsInBackground();
    }
    loadStates();
    registerHotKeys();
}

AppState::~AppState() {
    endImportsForQuit();
    // A listing in the background reads into the session cache, which goes with this object.
    m_listing.waitForFinished();
    endAudioExportsForQuit();
}

void AppState::setConfig(const AppConfig& newConfig) {
    const bool changed = !(newConfig == config);
    // Titles without a name of their own are searched in the interface language.
    if (newConfig.uiLanguage != config.uiLanguage)
        m_searchCache.clear();
    if (changed) {
        config = newConfig;
        // A failed write keeps the new document in memory; the next change tries again.
        if (const auto saved = ConfigStore::save(config); !saved)
            showSaveFailed(saved.error());
    }
    UILang::setSetting(config.uiLanguage.value_or(QString()));
    if (changed)
        emit configChanged();
}

void AppState::updateConfig(const std::function<void(AppConfig&)>& change) {
    auto changed = config;
    change(changed);
    setConfig(changed);
}

void AppState::setNav(const Nav& newNav) {
    nav = newNav;
    if (const auto place = target(nav);
        place && place->projectId != kInboxId && place->projectId != m_lastProjectId) {
        m_lastProjectId = place->projectId;
        SettingsInBackground::setValue(QStringLiteral("lastProjectId"), m_lastProjectId);
    }
    emit navChanged();
}

void AppState::setRecording(bool isRecording) {
    if (isRecording == recording.isRecording)
        return;
    recording.isRecording = isRecording;
    emit recordingChanged();
}

void AppState::reloadSessions() {
    if (isLoading()) {
        m_listAgain = true;
        return;
    }
    // This listing is newer than one still running in the background: that one is dropped.
    m_listing.waitForFinished();
    showListing(list(*m_sessionCache, QDir(Paths::sessions()).absolutePath(), recordingId(),
                    m_pipeline->runningIds()),
        ++m_listingsStarted);
}

void AppState::reloadSessionsInBackground() {
    if (m_listing.isRunning()) {
        m_listAgain = true;
        return;
    }
    const auto started = ++m_listingsStarted;
    m_listing = QtConcurrent::run(&m_listingThread,
        [cache = m_sessionCache.get(), root = QDir(Paths::sessions()).absolutePath(),
            recordingId = recordingId(), runningIds = m_pipeline->runningIds()] {
            return list(*cache, root, recordingId, runningIds);
        });
    auto* watcher = new QFutureWatcher<Listed>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, started] {
        watcher->deleteLater();
        const bool firstLoad = std::exchange(m_loading, false);
        if (started == m_listingsStarted)
            showListing(watcher->result(), started);
        if (std::exchange(m_listAgain, false)) {
            // A reload asked for during the first load is done at once, as it was asked.
            if (firstLoad)
                reloadSessions();
            else
                reloadSessionsInBackground();
        }
        if (firstLoad)
            emit loadFinished();
    });
    watcher->setFuture(m_listing);
}

std::optional<QString> AppState::recordingId() const {
    return recording.item ? std::optional(recording.item->folder.id) : std::nullopt;
}

AppState::Listed AppState::list(SessionCache& cache, const QString& root,
    const std::optional<QString>& recordingId, const QSet<QString>& runningIds) {
    auto listing = cache.list(root, recordingId, runningIds);
    // With the listing, on its thread: the to-do lists follow a reload without walking it.
    OpenRequests openRequests(listing.sessions);
    return {std::move(listing), std::move(openRequests)};
}

void AppState::showListing(Listed listed, quint64 number) {
    auto& listing = listed.listing;
    // Processing reloads every 1.5 s: the texts of unchanged items stay searchable at once.
    for (const auto& id : std::as_const(listing.changedIds))
        m_searchCache.remove(id);
    // A listing tells what changed since the one before it; one left unshown breaks the chain.
    const bool follows = number == m_listingShown + 1;
    m_listingShown = number;
    std::optional<ItemsChange> change;
    if (follows && listing.inPlace) {
        change = ItemsChange{listing.changedIds, {}, {}, false};
        for (const auto& id : std::as_const(listing.changedIds)) {
            const auto before = item(id);
            const auto at = listing.sessionRows.value(id, -1);
            if (!before || at < 0)
                continue; // a trashed item: its place is not listed
            const auto& after = listing.sessions.at(at).meta;
            const Place was{before->meta.projectId, before->meta.groupId};
            const Place now{after.projectId, after.groupId};
            change->rows.append(at);
            change->places += {was, now};
            change->moved = change->moved || was != now;
        }
    }
    sessions = std::move(listing.sessions);
    const auto trashedBefore = std::exchange(trashedItems, std::move(listing.trashed));
    // Nothing on a full disk can say that an item waits for room: the recorder knows it.
    if (const auto& awaiting = m_recorder->awaitingSpace(); !awaiting.isEmpty()) {
        for (qsizetype i = 0; i < sessions.size(); ++i) {
            if (!awaiting.contains(sessions.at(i).id))
                continue;
            sessions[i].status = SessionStatus::waitingForSpace;
            // Its files may be as they were: its rows are told all the same.
            if (change && !change->ids.contains(sessions.at(i).id)) {
                const auto& meta = sessions.at(i).meta;
                const Place place{meta.projectId, meta.groupId};
                change->ids.insert(sessions.at(i).id);
                change->rows.append(i);
                change->places += {place, place};
            }
        }
    }
    m_sessionRows = std::move(listing.sessionRows);
    m_openRequests = std::move(listed.openRequests);
    announceItems(std::move(change));
    settleTrash(trashedBefore);

    if (nav.kind == Nav::Kind::item && !item(nav.id))
        setNav(Nav::home());
}

std::optional<Place> AppState::target(const Nav& page) const {
    switch (page.kind) {
    case Nav::Kind::project:
        return Place{page.id, std::nullopt};
    case Nav::Kind::group:
        if (const auto match = group(page.id))
            return Place{match->project.id, page.id};
        return std::nullopt;
    case Nav::Kind::item:
        if (const auto found = item(page.id))
            return Place{found->meta.projectId, found->meta.groupId};
        return std::nullopt;
    case Nav::Kind::home:
    case Nav::Kind::inbox:
        return Place{kInboxId, std::nullopt};
    case Nav::Kind::trash:
        return std::nullopt;
    }
    return std::nullopt;
}

QString AppState::pathName(const QString& projectId, const std::optional<QString>& groupId) const {
    QStringList names;
    if (projectId == kInboxId)
        names.append(L(QStringLiteral("Do przypisania")));
    else if (const auto found = project(projectId))
        names.append(found->name);
    else
        names.append(QStringLiteral("?"));
    for (const auto& group : groupPath(groupId, projectId))
        names.append(group.name);
    return names.join(QStringLiteral(" / "));
}

QString AppState::format(double seconds) {
    const auto whole = wholeSeconds(seconds);
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

qint64 AppState::wholeSeconds(double seconds) {
    // A player may report a time that is no time at all; it reads as the start.
    if (!std::isfinite(seconds) || seconds < 0 || seconds >= 9.2e18)
        return 0;
    return static_cast<qint64>(seconds);
}

void AppState::showError(const QString& message, const std::optional<QString>& settingsURL) {
    emit errorShown(message, settingsURL);
}

namespace {

QString saveFailure(const QString& path, const QString& reason) {
    auto what = L(QStringLiteral("nie można zapisać pliku {}"), {path});
    if (!reason.isEmpty())
        what += QStringLiteral(" (") + reason + u')';
    return L(QStringLiteral("Nie udało się zapisać: {}"), {what});
}

} // namespace

void AppState::showSaveFailed(const QString& path, const QString& reason) {
    showError(saveFailure(path, reason));
}

void AppState::showSaveFailed(const FileIO::WriteError& error) {
    showError(saveFailedText(error));
}

void AppState::showRecordUnreadable(const QString& path) {
    showSaveFailed(path,
        QFileInfo::exists(path) ? L(QStringLiteral("nie da się go odczytać"))
                                : FileIO::WriteError{path, ENOENT}.description());
}

QString AppState::saveFailedText(const FileIO::WriteError& error) {
    return saveFailure(error.path, error.description());
}
