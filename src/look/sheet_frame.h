#pragma once

class QDialog;
class QWidget;

// The look every sheet and message box shares. With no window manager decorating dialogs, a
// sheet would otherwise be a bare rectangle of the page's colour over the page, wherever the
// toolkit guessed. A sheet stands on the raised card colour inside a 1-pixel border, over the
// middle of its window.
namespace SheetFrame {

// The border's width, which content filling a sheet keeps clear of.
constexpr int edge = 1;

// Makes a dialog a sheet: the raised colour inside the border; centred over its parent's window
// (the main window when it has no parent) each time it opens, inside the screen's free area.
void apply(QDialog& sheet);

// Gives a widget the raised colour, which its filled children (scroll areas) take as well.
void prepare(QWidget& sheet);
// Paints the raised background and the border; called from the widget's paint event.
void paint(QWidget& sheet);

} // namespace SheetFrame
