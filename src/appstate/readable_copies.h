#pragma once

#include <expected>
#include <optional>
#include <stop_token>

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "library/file_io.h"

// Copies of recordings under a name a person recognises, for handing to other programs:
// "<cache>/Vessamoor-eksport/<item id>/<title> – <date>.<extension>" in the private cache. Each
// is a file of its own, never a link to the library's recording, so nothing written into it
// reaches the item. Plain file work, safe off the GUI thread. Only files named as copies (and
// the temporaries of a copy cut off) are ever removed, and no symbolic link is followed.
namespace ReadableCopies {

// "<title> – <d MMM yyyy in the interface language>.<extension>", the title made one safe path
// component and cut so that the name, and the temporary a copy is written through, fit a file
// name; absent when not even the ending fits.
std::optional<QString> fileName(
    const QString& title, const QDateTime& startedAt, const QString& extension);

// A copy as it was made: where it is, and the versions of the recording it was copied from and
// of the copy itself, so that it is known later whether either changed.
struct Copy {
    QString path;
    FileIO::Version source;
    FileIO::Version copy;
};

using Made = std::expected<Copy, FileIO::WriteError>;

// Copies `source` to `fileName` in the item's folder, replacing the item's copies of other
// names. The version of the source is taken before copying, so a copy of a recording that
// changes meanwhile is never taken for current. A stop requested through `stop` cuts the copy
// off, leaving none of it.
Made make(
    const QString& source, const QString& itemId, const QString& fileName, std::stop_token stop);

// Removes the item's copies, and its folder once empty.
void removeOf(const QString& itemId);

// Removes the copies last written before `cutoff` from the folders named as item ids (what an
// earlier run that could not tidy up left); returns their paths.
QStringList removeEarlier(const QDateTime& cutoff);

} // namespace ReadableCopies
