#pragma once

#include <QRect>

class QWidget;

// Scrolls the page that holds `widget` (its nearest scroll area) until `area`, in the widget's
// coordinates, is in view; the whole widget when no area is given. Nothing outside a page.
void scrollIntoView(QWidget* widget, const QRect& area = {});
