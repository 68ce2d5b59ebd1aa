#pragma once

class QWidget;

// Lists, menus and completion lists: the popup windows a control opens, and the window they
// were opened from.
namespace Popups {

// Whether the popup was opened from a control of the window (a menu, a combo box's list, a
// field's completion list, which has no parent but hands its focus to the field), directly or
// from another popup of it.
bool opensFrom(const QWidget& popup, const QWidget& window);

// The open popup that has the keyboard, when it was opened from the window; else null.
QWidget* openFrom(const QWidget& window);

// Closes the window's open popups, the one on top first. One that refuses to close keeps the
// keyboard, and those below it stay open.
void closeThoseOf(const QWidget& window);

} // namespace Popups
