/*
 * Holds the state of the Figma picker for one topic and the steps that change it. resolve() and
 * openFolder() each start a numbered lookup and, once Figma answers, keep the reply only while
 * finishLookup() says it is still the latest; the reply fills either the file list or the team's
 * folder list. begin(), setTicked() and toggleAll() edit the ticked set, and pinAndFetch() hands
 * the ticked listed files to AppState and starts a sync. Each visible change is announced through
 * changed(). The picker must be made by create(), because the coroutines call shared_from_this().
 */
#include "integrations/figma_picker.h"

#include <algorithm>

#include "appstate/app_state.h"
#include "integrations/keychain.h"

std::shared_ptr<FigmaPicker> FigmaPicker::create(AppState& state, const QString& projectId) {
    // Plain new rather than make_shared, since make_shared cannot reach the private constructor.
    return std::shared_ptr<FigmaPicker>(new FigmaPicker(state, projectId));
}

FigmaPicker::FigmaPicker(AppState& state, const QString& projectId)
    : m_state(state)
    , m_projectId(projectId) {
}

QSet<QString> FigmaPicker::pinnedKeys() const {
    QSet<QString> keys;
    // A topic that no longer exists gives an empty set.
    if (const auto project = m_state.project(m_projectId))
        for (const auto& file : project->linkedFigmaFiles())
            keys.insert(file.key);
    return keys;
}

void FigmaPicker::begin() {
    // Replaces any earlier ticks, so reopening the sheet starts again from the pins.
    m_selected = pinnedKeys();
    emit changed();
}

std::optional<QString> FigmaPicker::token() {
    auto stored = Keychain::get(FigmaAPI::tokenAccount);
    if (!stored) {
        // The error is shown and nullopt returned before any lookup starts, so busy and the lookup
        // count stay as they were.
        m_error = FigmaError::noToken().description();
        emit changed();
    }
    return stored;
}

int FigmaPicker::startLookup() {
    m_busy = true;
    m_error.reset();
    emit changed();
    // Pre-increment: the first lookup is 1. A later start makes every earlier number stale.
    return ++m_lookups;
}

bool FigmaPicker::finishLookup(int lookup) {
    // Example: a team lookup gets 1 and a folder lookup 2 starts. When 1 answers, m_lookups is 2,
    // so false comes back and busy and error stay as lookup 2 left them.
    if (lookup != m_lookups)
        return false;
    m_busy = false;
    return true;
}

void FigmaPicker::listFiles(const QString& folderName, const QList<FigmaLink>& files) {
    m_folderName = folderName;
    m_files = files;
    // Clearing the folders turns a team's folder list into a file list; teamName is kept.
    m_folders.clear();
}

QCoro::Task<> FigmaPicker::resolve(QString link) {
    // Holding self keeps the picker alive across every co_await below. shared_from_this() throws
    // std::bad_weak_ptr when no shared_ptr owns the object.
    const auto self = shared_from_this();
    const auto stored = token();
    if (!stored)
        co_return;
    const auto target = FigmaAPI::target(link);
    if (!target) {
        // A bad link does not start a lookup, so a lookup still running keeps its number and its
        // answer still lands.
        m_error = FigmaError::badLink().description();
        emit changed();
        co_return;
    }
    const int lookup = startLookup();
    switch (target->kind) {
    case FigmaAPI::LinkTarget::Kind::file: {
        const auto name = co_await FigmaAPI::fileName(target->id, *stored);
        if (!finishLookup(lookup))
            co_return;
        if (name.value) {
            // A single linked file is listed alone and ticked at once.
            listFiles(QStringLiteral("link"), {FigmaLink{target->id, *name.value}});
            m_selected.insert(target->id);
        } else {
            m_error = name.value.error().description();
        }
        break;
    }
    case FigmaAPI::LinkTarget::Kind::project:
        // listFolder emits changed() itself, hence co_return instead of break.
        co_await listFolder(target->id, *stored, lookup);
        co_return;
    case FigmaAPI::LinkTarget::Kind::team: {
        const auto team = co_await FigmaAPI::teamProjects(target->id, *stored);
        if (!finishLookup(lookup))
            co_return;
        if (team.value) {
            m_teamName = team.value->name;
            m_folders = team.value->projects;
            // The team's folders replace the file list; folderName is left as it was.
            m_files.clear();
        } else {
            m_error = team.value.error().description();
        }
        break;
    }
    }
    // One signal for the file and team cases, on success and on error alike.
    emit changed();
}

QCoro::Task<> FigmaPicker::openFolder(QString folderId) {
    const auto self = shared_from_this();
    const auto stored = token();
    if (!stored)
        co_return;
    co_await listFolder(folderId, *stored, startLookup());
}

QCoro::Task<> FigmaPicker::listFolder(QString folderId, QString token, int lookup) {
    const auto folder = co_await FigmaAPI::projectFiles(folderId, token);
    if (!finishLookup(lookup))
        co_return;
    if (folder.value) {
        listFiles(folder.value->name, folder.value->files);
        // Pins are read again after the reply, so pins made during the lookup are ticked too.
        // Ticks already set stay.
        const auto pinned = pinnedKeys();
        for (const auto& file : folder.value->files)
            if (pinned.contains(file.key))
                m_selected.insert(file.key);
    } else {
        m_error = folder.value.error().description();
    }
    emit changed();
}

void FigmaPicker::setTicked(const QString& key, bool ticked) {
    if (ticked)
        m_selected.insert(key);
    else
        m_selected.remove(key);
    emit changed();
}

bool FigmaPicker::allTicked() const {
    // By the keys, not the counts: ticked pins outside the list must not stand for a listed file.
    return std::ranges::all_of(
        m_files, [this](const FigmaLink& file) { return m_selected.contains(file.key); });
}

void FigmaPicker::toggleAll() {
    // Example: files A and B with ticks {A, X}. Not all are ticked, so the set becomes {A, B}; X,
    // a pin outside the list, loses its tick. With no files listed, allTicked() is true and every
    // tick is cleared.
    const bool untickAll = allTicked();
    m_selected.clear();
    if (!untickAll)
        for (const auto& file : std::as_const(m_files))
            m_selected.insert(file.key);
    emit changed();
}

void FigmaPicker::pinAndFetch() {
    QList<FigmaLink> chosen;
    // Only listed files are sent. linkFigmaFiles only appends, so unticking a file that is already
    // pinned does not unpin it.
    for (const auto& file : std::as_const(m_files))
        if (m_selected.contains(file.key))
            chosen.append(file);
    m_state.linkFigmaFiles(chosen, m_projectId);
    // syncFigma does nothing while the topic is already syncing.
    m_state.syncFigma(m_projectId);
}
