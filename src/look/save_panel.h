#pragma once

#include <QString>

class QWidget;

// The panel that asks where to save a file of one kind (a Markdown note, a PDF, a recording).
// A name typed without an extension gets the kind's own before the panel asks whether to replace
// a file, so the question is about the file that will be written.
namespace SavePanel {

// `path` with `extension` (without its dot) added, unless its name ends in an extension the user
// gave: the kind's own in any case, or another one the system knows as a file type ("notatka.txt").
// A suffix of digits or with a space in it is part of the name ("Spotkanie 12.03", "dr. Nowak"),
// as is one no file type has ("raport.v2"); a leading dot begins a hidden file's name, not an
// extension; a name that ends in a dot gets the extension after that dot.
QString withExtension(const QString& path, const QString& extension);

// Runs the panel, titled `title`, proposing `proposedPath` and showing the files `filter` names
// (all files when empty); the chosen path with its extension, or empty when the user cancels.
QString ask(QWidget* parent, const QString& title, const QString& proposedPath,
    const QString& extension, const QString& filter = {});

} // namespace SavePanel
