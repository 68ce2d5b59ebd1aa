#pragma once

#include <functional>

#include <QObject>
#include <QPointer>

class QWidget;

// The keyboard as a window that opens unasked (a phone's question) takes it. Such a window may take
// it from another program once until the user turns to the application (clicks into one of its
// windows, or brings it forward); later ones show without it, so a device that asks and leaves,
// however often and from however many addresses, interrupts the user's typing at most once. It
// never takes it from the application's own windows: typing into a field here goes on there. A
// window that took it and closes without a click into the application (withdrawn, or answered
// from the keyboard) gives it back to the window it came from, unless the user has moved it
// elsewhere meanwhile.
class KeyboardLoan : public QObject {
public:
    static KeyboardLoan& shared();

    // Whether one of the application's windows has the keyboard: the user works here.
    static bool isWithApplication();
    // Whether a window opening unasked now may take the keyboard.
    bool mayTake() const { return !m_taken && !isWithApplication(); }
    // Called as `borrower`, a window opening unasked, takes the keyboard: remembers where it was.
    // A click into it counts as the user turning here only once `seen` says the user has had time
    // to see it: as it opens, it takes the clicks meant for the program it came over.
    void take(const QWidget& borrower, std::function<bool()> seen);
    // The borrower leaves the screen: the keyboard returns to the program it was taken from, if it
    // is still with the application or on its way here. Called before the window goes, so that
    // it never goes with the keyboard, which would fall to no window, for the window manager or
    // the application to hand to another window of the application.
    void giveBack(const QWidget& borrower);
    // The user turned to the application: a click into it, or a start that brought it forward.
    void userTurnedHere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardLoan();
    bool isUnseenBorrower(const QObject& window) const;

    bool m_taken = false;
    QPointer<const QWidget> m_borrower;
    std::function<bool()> m_borrowerSeen;
    quint32 m_otherProgram = 0; // the window of another program it was taken from
};
