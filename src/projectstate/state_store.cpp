/*
 * Locates, reads, writes and deletes a project's files in the state folder. Every location passes
 * through fileOf, so an id that is not one path component yields nullopt, and the read, save and
 * remove helpers turn that into absent, empty or nothing done. Each save goes through saveValue,
 * which fills a JSON document with Json::write and hands it to writeDocument for an atomic
 * replace. The queue functions build on these: appendToQueue loads, extends and saves the queue,
 * and takeQueue loads it and then deletes the file.
 */
#include "projectstate/state_store.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include "library/file_io.h"
#include "library/json_fields.h"
#include "library/paths.h"

using nlohmann::ordered_json;

namespace StateStore {

namespace {

// The id is checked before it is joined to the folder, so a location exists only for ids that
// Paths::isPathComponent accepts.
std::optional<QString> fileOf(const QString& projectId, const char* suffix) {
    if (!Paths::isPathComponent(projectId))
        return std::nullopt;
    return folder() + u'/' + projectId + QLatin1String(suffix);
}

std::optional<QByteArray> readFile(const std::optional<QString>& path) {
    return path ? FileIO::readBytes(*path) : std::nullopt;
}

FileIO::WriteResult writeDocument(const ordered_json& document, const QString& path) {
    // The folder is made before every write, so the first save of any project has somewhere to go;
    // only the write's result reaches callers.
    QDir().mkpath(folder());
    // Invalid UTF-8 is replaced, so the dump itself cannot fail.
    const auto text = document.dump(2, ' ', false, ordered_json::error_handler_t::replace);
    return FileIO::writeAtomically(path, QByteArray::fromStdString(text));
}

template <class T> FileIO::WriteResult saveValue(const T& value, const QString& path) {
    ordered_json document;
    using Json::write;
    write(document, value);
    return writeDocument(document, path);
}

void removeFile(const std::optional<QString>& path) {
    if (path)
        QFile::remove(*path);
}

} // namespace

QString folder() {
    return Paths::root() + QStringLiteral("/state");
}

std::optional<QString> stateURL(const QString& projectId) {
    return fileOf(projectId, ".json");
}

std::optional<QString> proposalURL(const QString& projectId) {
    return fileOf(projectId, ".proposal.json");
}

std::optional<QString> queueURL(const QString& projectId) {
    return fileOf(projectId, ".queue.json");
}

std::optional<QString> proposalTmpURL(const QString& projectId) {
    return fileOf(projectId, ".proposal.tmp.json");
}

std::optional<QString> logURL(const QString& projectId) {
    return fileOf(projectId, ".log");
}

FileIO::WriteResult save(const ProjectState& state, const QString& path) {
    return saveValue(state, path);
}
FileIO::WriteResult save(const StateProposal& proposal, const QString& path) {
    return saveValue(proposal, path);
}
FileIO::WriteResult save(const QStringList& queue, const QString& path) {
    return saveValue(queue, path);
}

std::optional<ProjectState> loadState(const QString& projectId) {
    const auto bytes = readFile(stateURL(projectId));
    return bytes ? ProjectState::decode(*bytes) : std::nullopt;
}

std::optional<StateProposal> loadProposal(const QString& projectId) {
    const auto bytes = readFile(proposalURL(projectId));
    return bytes ? StateProposal::decode(*bytes) : std::nullopt;
}

// A missing or unreadable file returns before decoding; a file that does not decode as a list of
// strings falls to the empty list through value_or.
QStringList loadQueue(const QString& projectId) {
    const auto bytes = readFile(queueURL(projectId));
    if (!bytes)
        return {};
    return Json::decode<QStringList, ordered_json>(*bytes).value_or(QStringList());
}

// Example: a stored queue ["a","b"] with itemIds ["b","c","c"] becomes ["a","b","c"] and 3 is
// returned, since contains already sees the first "c". An id with no location returns 0 and writes
// nothing.
int appendToQueue(const QString& projectId, const QStringList& itemIds) {
    const auto path = queueURL(projectId);
    if (!path)
        return 0;
    auto queue = loadQueue(projectId);
    for (const auto& id : itemIds) {
        if (!queue.contains(id))
            queue.append(id);
    }
    save(queue, *path);
    return static_cast<int>(queue.size());
}

// The file is deleted only after it has been read and found non-empty, so a file that decodes as
// empty, malformed ones included, stays on disk.
QStringList takeQueue(const QString& projectId) {
    const auto queue = loadQueue(projectId);
    if (!queue.isEmpty())
        removeQueue(projectId);
    return queue;
}

void removeQueue(const QString& projectId) {
    removeFile(queueURL(projectId));
}

void removeProposal(const QString& projectId) {
    removeFile(proposalURL(projectId));
}

void removeTemporaryProposal(const QString& projectId) {
    removeFile(proposalTmpURL(projectId));
}

} // namespace StateStore
