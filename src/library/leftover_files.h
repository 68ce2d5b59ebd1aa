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
// touched. A symbolic link below the library folder is never followed: it may lead to any of the
// user's folders.
namespace Leftovers {

// Removes the temporary files that this application's writers leave beside the file they
// replace, under the exact names they give them and only in the folders they write: an atomic
// write of one of its own files, "<name>", leaves ".<name>.XXXXXX" (XXXXXX being six letters or
// digits), a copy into an item's "files" ".files.XXXXXX" beside that folder, a file copy
// "qt_temp.XXXXXX", an added screenshot "screens/.incoming-XXXXXX".
// The folders are the library folder, "state" (the files of the projects `projectIds`),
// "notes/<project id>" with its "assets", and each item folder with its "screens" and "files":
// a folder of "sessions" named as an item id, or holding the item its name is the id of.
// Every other file stays, whatever it is called, and so does every file an item's record names
// (and the copy in "assets" of a screenshot it names), whatever it is called: nothing goes from
// an item folder whose record cannot be read. Returns the removed paths.
QStringList removeTemporaries(const QDateTime& cutoff, const QStringList& projectIds);

// An item folder cut off before its session.json, with the record it gets: every field but the
// project, which the caller chooses.
struct UnfinishedImport {
    ItemFolder folder;
    SessionMeta meta;
};

// Item folders without session.json, named as an import names them (an item id), that hold only
// what an import puts there. One with a copied file (a recording "audio.<ext>", "email.eml",
// "text.txt", one file under "files", or screenshots) is returned to be finished; one holding
// nothing but empty folders and the app's temporaries is removed. Any other folder is left as
// it is.
QList<UnfinishedImport> unfinishedImports(const QDateTime& cutoff);

} // namespace Leftovers
