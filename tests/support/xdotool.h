#pragma once

#include <optional>

#include <QPoint>
#include <QStringList>

// Real pointer and key input on the test display through the xdotool program.
namespace Xdotool {

// Runs xdotool with the arguments and waits; true when it succeeded.
bool run(const QStringList& arguments);
bool moveTo(const QPoint& global);
// Moves there, clicks the button ("1" left, "3" right) and lets the events arrive.
bool click(const QPoint& global, const char* button = "1");
// Presses a key combination such as "ctrl+backslash" and lets the events arrive.
bool key(const char* combination);
// The window that has the X input focus, whatever the window manager says: the root window
// when the keyboard reaches no window.
std::optional<quint32> focusedWindow();

} // namespace Xdotool
