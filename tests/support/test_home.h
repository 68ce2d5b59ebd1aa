#pragma once

#include <QString>

// The temporary home folder the test process runs in (HOME points at it).
namespace TestHome {

QString path();

// Creates the folders and writes the file, returning its full path.
QString writeFile(const QString& relativePath, const QByteArray& contents);

// The same, made executable by its owner: stand-ins for programs the app runs.
QString writeExecutable(const QString& relativePath, const QByteArray& contents);

QByteArray readFile(const QString& relativePath);

// Sets the last change of a file or folder (not following a link) an hour back.
void makeOld(const QString& fullPath);

// The folder of small sample files checked in under tests/fixtures.
QString fixture(const QString& relativePath);

// The text of that fixture file with "@NAME@" replaced by `value` (no replacement without a
// name); a line saying it is missing when it cannot be read, so a comparison fails clearly.
QString golden(
    const QString& relativePath, const QString& placeholder = {}, const QString& value = {});

} // namespace TestHome
