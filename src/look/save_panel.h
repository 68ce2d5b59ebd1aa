#pragma once

#include <QString>

class QWidget;

// The panel that asks where to save a file of one kind (a Markdown note, a PDF, a recording).
// The file written always ends in the kind's own extension, added before the panel asks whether
// to replace a file, so the question is about the file that will be written. The panel opens in
// the folder the last file was written to; a file chosen but not written moves nothing.
namespace SavePanel {

// `path` with `extension` (without its dot) added, unless its name already ends in it, in any
// case. Any other suffix is part of the name ("notatka.txt" gives "notatka.txt.pdf"); a leading
// dot begins a hidden file's name, not an extension; a name that ends in a dot gets the
// extension after that dot.
QString withExtension(const QString& path, const QString& extension);

// Runs the panel, titled `title`, proposing `proposedName` and showing the files `filter` names
// (all files when empty); the chosen path with its extension, or empty when the user cancels.
QString ask(QWidget* parent, const QString& title, const QString& proposedName,
    const QString& extension, const QString& filter = {});

} // namespace SavePanel
