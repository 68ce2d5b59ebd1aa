#pragma once

#include <QColor>
#include <QString>

#include "library/session_item.h"

class QPainter;
class QRectF;

// The compact processing state of an item as a list row shows it: a symbol (or a spinner while
// work runs) and a short word, in the status's colour; nothing at all for a finished item.
namespace StatusText {

QString text(SessionStatus status);
// The symbol name that stands for the spinner of work in progress.
inline const QString progressSymbol = QStringLiteral("progress");

// Empty for none, else a symbol name or progressSymbol.
QString symbol(SessionStatus status);
QColor color(SessionStatus status);

// The width it takes (0 for a finished item) and the painting, vertically centred in `rect`.
// `spinnerAngle` turns the spinner of work in progress.
qreal width(SessionStatus status);
void paint(QPainter& painter, const QRectF& rect, SessionStatus status, qreal spinnerAngle);

} // namespace StatusText
