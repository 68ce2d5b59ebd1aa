#pragma once

#include <optional>

#include <QPoint>
#include <QStringList>

#include <gtest/gtest.h>

class QWidget;

// Real pointer and key input on the test display through the xdotool program.
namespace Xdotool {

// Runs xdotool with the arguments and waits; true when it succeeded.
bool run(const QStringList& arguments);
bool moveTo(const QPoint& global);
// Moves the pointer onto the point of the widget once its window is there to take it, as click
// does; says where the pointer went.
::testing::AssertionResult moveTo(const QWidget& widget, const QPoint& local);
// Clicks the button ("1" left, "3" right) on the point of the widget (its centre when none is
// given) as the user does, once the pointer there is over the widget's window: the window is
// shown, and the X server has it where the application does (a window manager may place or move
// a window after it is shown, and the application learns of it later). Then lets the events
// arrive. Says where the click went (the window under the pointer, the control's place, its
// window's place and frame), or where the pointer was when the window never came under it within
// the display's patience.
::testing::AssertionResult click(const QWidget& widget, const char* button = "1");
::testing::AssertionResult click(
    const QWidget& widget, const QPoint& local, const char* button = "1");
// The same on a point of the screen, aimed at the application's window that holds it by the
// application's own account (the front one where several do); a point of no window of the
// application is clicked at once.
::testing::AssertionResult click(const QPoint& global, const char* button = "1");
// Double-clicks the left button on the point of the widget, as click does.
::testing::AssertionResult doubleClick(const QWidget& widget, const QPoint& local);
// Prints after each failure of a test where the test's last click went (what the click's own
// answer says), as the likeliest cause of a condition that never came.
class LastClickReport : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& test) override;
    void OnTestPartResult(const ::testing::TestPartResult& result) override;
};
// Presses a key combination such as "ctrl+backslash" and lets the events arrive.
bool key(const char* combination);
// The window that has the X input focus, whatever the window manager says: the root window
// when the keyboard reaches no window.
std::optional<quint32> focusedWindow();

} // namespace Xdotool
