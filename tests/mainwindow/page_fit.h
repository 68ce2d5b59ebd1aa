#pragma once

#include <QStringList>

class QWidget;

// What a shown page does wrong with its room, each finding described for a failure message;
// empty when it does nothing wrong.
namespace PageFit {

// Scroll areas in the page (the page too) that scroll sideways.
QStringList sidewaysScrolling(QWidget& page);
// Shown widgets that reach past the right edge of the scroll area they are in.
QStringList pastTheRightEdge(QWidget& page);
// Shown widgets laid out lower than they need to be: lower than their height for their width,
// or than their minimum. A wrapping text then loses lines, a heading runs into what follows.
QStringList cutShort(QWidget& page);
// Shown labels of one line narrower than their text: cut at their edge, with no "…" to say so.
QStringList cutWithoutEllipsis(QWidget& root);

// What the checks above find in the page and its window, screenful by screenful from the top
// of the page to its end (rows far down a page are made only as they come into reach), each
// finding once; the page is back at its top after.
QStringList wholePage(QWidget& page);

} // namespace PageFit
