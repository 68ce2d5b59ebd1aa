#pragma once

#include <QObject>

class QApplication;
class QWindow;

// Without a window manager no one else hands the keyboard on: the toolkit would count no window
// as active, and shortcuts and typing would go nowhere until a click. Installed once on the
// application, this does it for every dialog, file or folder picker, message, sheet and
// secondary window. One that closes while it has the keyboard (or a list of it does, or it was
// about to get it) gives it to the modal dialog still open, else to the window it opened over;
// the keyboard of another program stays where it is. A window that a modal dialog opened over
// and that gets the keyboard (a click on it, the frame of a closed dialog above it) hands it on
// to the dialog, where typing goes.
class KeyboardHandBack : public QObject {
public:
    explicit KeyboardHandBack(QApplication& app);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static void keepWithModalDialog(QWindow* focus);
};
