#pragma once

#include <QFuture>
#include <QString>

#include "library/file_io.h"
#include "library/session_item.h"

class AppState;
class QWidget;

// One item as documents that leave the application: an HTML page, a Markdown text and an A4
// PDF laid out from the HTML, and the two save flows. Reads the item, changes nothing in the
// library.
namespace Exporter {

// The HTML page with inline CSS; `full` adds the transcript.
QString html(const SessionItem& item, bool full);
// The Markdown text; `full` adds the transcript.
QString markdown(const SessionItem& item, bool full);
// The full HTML as an A4 PDF (52-point side and 48-point top and bottom margins), written
// atomically to `path`.
FileIO::WriteResult writePDF(const SessionItem& item, const QString& path);

// The save panel's proposal: the title with "/" as "-" and ":" as "·", then the extension.
QString proposedFileName(const SessionItem& item, const QString& extension);

// Ask where to save, write, and show the file in the file manager, whose folder the next save
// panel opens in; a failed write is shown as "Nie udało się zapisać: {}", and nothing is revealed
// or remembered. A cancelled panel does nothing. The
// PDF is written off the GUI thread; the future ends once it is revealed or reported.
QFuture<void> savePDF(AppState& state, const SessionItem& item, QWidget* parent);
void saveMarkdown(AppState& state, const SessionItem& item, QWidget* parent);

} // namespace Exporter
