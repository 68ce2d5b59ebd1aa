#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "library/item_folder.h"
#include "library/session_meta.h"

// What a crash or a kill leaves in the library: this application's own temporary files, and item
// folders whose import was cut off before session.json was written. Plain file work, safe off
// the GUI thread; only files unchanged since `cutoff` are looked at, so work in progress is never
// touched.
namespace Leftovers {

// True for the name of a temporary file that this application makes while it writes one:
// ".<name>.XXXXXX" (atomic writes), "qt_temp.XXXXXX" (file copies) and ".incoming-XXXXXX"
// (screenshots being added), XXXXXX being six letters or digits.
bool isTemporaryName(const QString& fileName);

// Removes such files from the library: in its folder itself, under "state" and "notes", and in
// each item folder with its "screens" folder; in an item's "files" folder, which holds copies
// under the user's own names, only "qt_temp.XXXXXX". Returns the removed paths.
QStringList removeTemporaries(const QDateTime& cutoff);

// An item folder cut off before its session.json, with the record it gets: every field but the
// project, which the caller chooses.
struct UnfinishedImport {
    ItemFolder folder;
    SessionMeta meta;
};

// Item folders without session.json that hold only what an import puts there.
// One with a copied file (a recording "audio.<ext>", "email.eml", "text.txt", one file under
// "files", or screenshots) is returned to be finished. One holding nothing but empty folders is
// removed. Any other folder is left as it is.
QList<UnfinishedImport> unfinishedImports(const QDateTime& cutoff);

} // namespace Leftovers
