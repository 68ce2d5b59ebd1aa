#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// Whole-file reads and atomic writes of the library's stored files.
namespace FileIO {

// The file's bytes; nullopt when it is missing, a folder or unreadable.
std::optional<QByteArray> readBytes(const QString& path);

// The file as text: UTF-8 (a leading byte-order mark is dropped), or UTF-16/32 when a
// byte-order mark says so. Invalid UTF-8 counts as unreadable, so a binary file gives nullopt.
std::optional<QString> readText(const QString& path);

// Replaces the file whole through a temporary file in the same folder: a crash or a full disk
// never leaves half a file. False when the write failed; the old file is then unchanged.
bool writeAtomically(const QString& path, const QByteArray& bytes);

} // namespace FileIO
