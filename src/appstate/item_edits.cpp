/*
 * Applies user edits to an item's records on disk, then brings AppState's in-memory row up to
 * date. Metadata edits go through updateMeta: it loads session.json afresh, applies the change
 * function, saves, forgets the cached search text and announces the row. The done set is written
 * to state.json directly. Each edit reports a failed read or write and stops there, leaving the
 * list as it was. Once the file is saved, nothing is announced if the item is no longer listed.
 */
#include "appstate/app_state.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "library/file_io.h"

void AppState::updateMeta(
    const ItemFolder& target, const std::function<void(SessionMeta&)>& change) {
    // Always from disk, so an edit never undoes another writer's change to the same file.
    auto meta = SessionMeta::load(target.dir);
    if (!meta) {
        showRecordUnreadable(target.dir + QStringLiteral("/session.json"));
        return;
    }
    change(*meta);
    if (const auto saved = meta->save(target.dir); !saved) {
        showSaveFailed(saved.error());
        return;
    }
    // The title and the note are searched: search them anew.
    forgetSearchText(target.id);
    // rowOf matches both id and folder. An item that has left the list keeps its saved file, but
    // no row is touched.
    const auto row = rowOf(target);
    if (row < 0)
        return;
    auto& entry = sessions[row];
    // Both the old and the new place go into the change, so views of the place left and the place
    // joined both hear of it. The flag says whether the item moved.
    const Place was{entry.meta.projectId, entry.meta.groupId};
    const Place now{meta->projectId, meta->groupId};
    entry.meta = *meta;
    m_openRequests.replace(row, entry);
    announceItems(ItemsChange{{target.id}, {row}, {was, now}, was != now});
}

void AppState::move(
    const SessionItem& target, const QString& projectId, const std::optional<QString>& groupId) {
    // An unknown project id still moves the item, with an empty project name.
    const auto projectName = project(projectId) ? project(projectId)->name : QString();
    updateMeta(target.folder(), [&](SessionMeta& meta) {
        meta.projectId = projectId;
        meta.projectName = projectName;
        meta.groupId = groupId;
    });
}

void AppState::setTitle(const QString& title, const SessionItem& target) {
    const auto trimmed = title.trimmed();
    updateMeta(target.folder(), [&](SessionMeta& meta) {
        // A title that is blank after trimming clears the title rather than storing an empty one.
        meta.title = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
    });
}

void AppState::setAIMode(const std::optional<AIMode>& mode, const SessionItem& target) {
    updateMeta(target.folder(), [&](SessionMeta& meta) { meta.aiMode = mode; });
}

void AppState::setUserNote(const QString& note, const SessionItem& target) {
    const auto trimmed = note.trimmed();
    const bool analysed = target.result.has_value();
    updateMeta(target.folder(), [&](SessionMeta& meta) {
        meta.userNote = trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
        // Only an analysed item is flagged, and only when the note differs from the one it was
        // analysed with. A missing analysed note counts as empty. Setting the note back never
        // clears an earlier flag.
        if (analysed && trimmed != meta.analyzedNote.value_or(QString()))
            meta.pendingChanges = true;
    });
}

void AppState::toggleDone(const QString& changeRequestId, const SessionItem& target) {
    // The new set comes from the item as the caller passed it, not from state.json, so toggling
    // the same id twice restores the set.
    auto done = target.doneCRs;
    if (done.contains(changeRequestId))
        done.remove(changeRequestId);
    else
        done.insert(changeRequestId);

    // Sorted by code point, so the file does not change with the set's hash order.
    auto ids = done.values();
    std::sort(ids.begin(), ids.end(),
        [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    nlohmann::json array = nlohmann::json::array();
    for (const auto& id : ids)
        array.push_back(id.toStdString());
    const nlohmann::json document{{"done", array}};
    const auto path = target.dir + QStringLiteral("/state.json");
    if (const auto saved
        = FileIO::writeAtomically(path, QByteArray::fromStdString(document.dump()));
        !saved) {
        showSaveFailed(saved.error());
        return;
    }

    const auto row = rowOf(target.folder());
    if (row < 0)
        return;
    auto& entry = sessions[row];
    entry.doneCRs = done;
    m_openRequests.replace(row, entry);
    const Place place{entry.meta.projectId, entry.meta.groupId};
    // Marking done never moves the item, so only its current place is given and the moved flag is
    // false.
    announceItems(ItemsChange{{target.id}, {row}, {place}, false});
}

void AppState::setSpeakerName(const ItemFolder& target, const QString& label, const QString& name) {
    // From disk, not from a copy a view read earlier: a page built since may have stored a name.
    auto speakers = Speakers::load(target.dir);
    if (!speakers) {
        showRecordUnreadable(target.dir + QStringLiteral("/speakers.json"));
        return;
    }
    speakers->rename(label, name);
    if (const auto saved = speakers->save(target.dir); !saved) {
        showSaveFailed(saved.error());
        return;
    }
    emit speakersChanged(target, *speakers);
}
