#pragma once

#include <expected>
#include <optional>
#include <stop_token>

#include <QByteArray>
#include <QString>

// Whole-file reads and atomic writes of the library's stored files.
namespace FileIO {

// Size limits for reads: a file larger than its kind may be is treated as unreadable, so a
// hostile or broken item can never make a reload allocate without bound.
inline constexpr qint64 kSmallFileLimit = 1 << 20; // status, session.json, state.json, …
inline constexpr qint64 kDocumentLimit = 64 << 20; // results, transcripts, texts, config

// Why a write failed: the path and the system's error.
struct WriteError {
    QString path;
    int code = 0; // errno
    // The system's description of the error, as the save message shows it.
    QString description() const;
};
using WriteResult = std::expected<void, WriteError>;

// The file's bytes; nullopt when it is missing, not a regular file (a folder, FIFO or device
// is never opened for reading, so it cannot block) or larger than `limit`.
std::optional<QByteArray> readBytes(const QString& path, qint64 limit = kDocumentLimit);

// The file as text: UTF-8 (a leading byte-order mark is dropped), or UTF-16/32 when a
// byte-order mark says so. Invalid UTF-8 counts as unreadable, so a binary file gives nullopt.
std::optional<QString> readText(const QString& path, qint64 limit = kDocumentLimit);

// Decodes bytes as readText does; nullopt when they are not valid text.
std::optional<QString> decodeText(const QByteArray& bytes);

// The first `limit` bytes of a regular file (the rest is never read); nullopt as readBytes.
std::optional<QByteArray> readHead(const QString& path, qint64 limit);

// A file of an item folder by its relative name: read only when it resolves inside the folder.
std::optional<QByteArray> readInItem(
    const QString& itemDir, const QString& name, qint64 limit = kDocumentLimit);
std::optional<QString> readTextInItem(
    const QString& itemDir, const QString& name, qint64 limit = kDocumentLimit);

// Replaces the file whole through a temporary file in the same folder, flushed to disk before
// it takes the file's place: a crash or a full disk never leaves a short or empty file, and the
// old file stays unchanged when the write fails. A destination that is a symbolic link is
// refused, so a write never lands outside the folder it names. A new file gets `mode`; an
// existing one keeps its permissions.
WriteResult writeAtomically(const QString& path, const QByteArray& bytes, int mode = 0644);

// Copies a regular file over `destination` the same way: the copy is complete before it takes
// the destination's place, and an existing destination stays as it was when the copy fails. It
// goes to the disk as it is written, so its last flush is short whatever its size. A stop
// requested through `stop` ends the copy at its next chunk with ECANCELED, leaving nothing.
// `temporaryNamedAfter`, for a destination among the user's own names, where no temporary could
// be told from a file of theirs: the copy is filled as a temporary of that path instead (beside
// it, on the same file system).
WriteResult copyAtomically(const QString& source, const QString& destination,
    std::stop_token stop = {}, int mode = 0644, const QString& temporaryNamedAfter = {});

// One version of a file: its size and the time it was last written, to the nanosecond. A file
// written since, or another file put in its place, has another version.
struct Version {
    qint64 size = 0;
    qint64 modifiedNs = 0;
    bool operator==(const Version&) const = default;
};
// The version of the regular file at `path` (a link is followed); nullopt when there is none.
std::optional<Version> versionOf(const QString& path);

} // namespace FileIO
