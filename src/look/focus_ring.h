#pragma once

class QPainter;
class QRectF;

// The thin coral outline around the control or row that the keyboard is on.
namespace FocusRing {

void paint(QPainter& painter, const QRectF& rect, double radius);

} // namespace FocusRing
