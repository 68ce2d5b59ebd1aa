#pragma once

#include <Qt>

#include "library/kept_part.h"

class QFontMetricsF;
class QString;

// Texts shown on one line (titles and names in rows, headings and bars): a control character
// from a file name or a mail subject (a line feed, a tab) shows as a space, so the text never
// breaks the line or the row's height, and what does not fit ends in "…".
namespace OneLine {

// The text with every control character shown as a space.
QString flattened(const QString& text);
// The flattened text shortened with "…" to fit `width`.
QString elided(const QString& text, const QFontMetricsF& metrics, qreal width,
    Qt::TextElideMode mode = Qt::ElideRight);
// The same, with `kept` in view as long as it can be: what follows it gives way first ("…" in
// its place), then what comes before it, down to a third of the width, and only then the kept
// part itself, in its middle, so that both its ends show.
QString elided(const QString& text, const QFontMetricsF& metrics, qreal width, KeptPart kept);

} // namespace OneLine
