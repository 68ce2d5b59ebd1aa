#pragma once

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// Symbols by the names the design uses ("sparkles", "chevron.down", …), drawn from the
// bundled SVG icons in any colour. An unknown name draws nothing.
namespace Icons {

// The resource file that stands for a symbol, or empty when none does.
QString resourcePath(const QString& symbol);
// Every symbol name that has an icon.
QStringList symbols();

// The symbol filling a square of `size` pixels in `color`, rendered for the given device
// pixel ratio and cached. Null for an unknown symbol.
QImage image(const QString& symbol, qreal size, const QColor& color, qreal devicePixelRatio);
// Draws the symbol as a square of `size` centred in `rect`, sharp at the painter's ratio.
void paint(
    QPainter& painter, const QRectF& rect, const QString& symbol, qreal size, const QColor& color);
// For menus and actions.
QIcon icon(const QString& symbol, const QColor& color);

} // namespace Icons
