#pragma once

class QWidget;

// The edge every sheet draws itself: with no window manager decorating dialogs, a sheet would
// otherwise be a bare rectangle of the page's colour over the page. A sheet stands on the
// raised card colour inside a 1-pixel border.
namespace SheetFrame {

// Gives the sheet the raised colour, which its filled children (scroll areas) take as well.
void prepare(QWidget& sheet);
// Paints the raised background and the border; called from the sheet's paint event.
void paint(QWidget& sheet);

} // namespace SheetFrame
