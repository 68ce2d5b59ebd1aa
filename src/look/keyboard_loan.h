#pragma once

#include <QObject>
#include <QPointer>

class QWindow;

// The keyboard as a window that opens unasked (a phone's question) takes it. Such a window may take
// it once until the user turns to the application (clicks into one of its windows, or brings it
// forward); later ones show without it, so a device that asks and leaves, however often and from
// however many addresses, interrupts the user's typing at most once. A window that took it and
// goes away without a click into the application (withdrawn, or answered from the keyboard) gives
// it back to the window it came from, unless the user has moved it elsewhere meanwhile.
class KeyboardLoan : public QObject {
public:
    static KeyboardLoan& shared();

    // Whether a window opening unasked now may take the keyboard.
    bool mayTake() const { return !m_taken; }
    // Called as such a window takes the keyboard: remembers where it was.
    void take();
    // Such a window goes: the keyboard returns where it was taken from, if it is still with the
    // application or on its way there.
    void giveBack();
    // The user turned to the application: a click into it, or a start that brought it forward.
    void userTurnedHere();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyboardLoan();

    bool m_taken = false;
    quint32 m_otherProgram = 0; // the window of another program it was taken from
    QPointer<QWindow> m_ownWindow; // or the application's own
};
