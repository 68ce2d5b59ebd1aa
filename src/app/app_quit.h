#pragma once

#include <QObject>

class QCoreApplication;

// How the application ends when the user quits (Ctrl+Q) or the session ends it (a termination
// signal): its event loop ends at once, also from inside a dialog's own loop, so no open window,
// sheet or message can hold it back by refusing to close. A running recording is finished as
// the loop ends (AppState follows QCoreApplication::aboutToQuit); once the windows are gone,
// Claude Code answers and translations still running are ended with all they started, and
// imports still copying get their records (main, and AppState as it goes).
namespace AppQuit {

// However the event loop ends from here on, also by a plain quit() as a session manager's
// logout does, a quit is underway once it has.
void followLoopOf(QCoreApplication& app);
void now();
// A quit has begun: from then on nobody is there to answer a message, and none may hold the
// quit open.
bool underway();

} // namespace AppQuit

// Ctrl+Q pressed in any window of the application. It sees each key press before the window it
// is meant for, so it also fires while a modal dialog or sheet blocks the main window, where a
// shortcut of that window would not.
class QuitKey : public QObject {
    Q_OBJECT

public:
    explicit QuitKey(QCoreApplication& app);

signals:
    void pressed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
