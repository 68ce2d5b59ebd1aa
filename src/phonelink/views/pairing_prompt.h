#pragma once

#include <QObject>
#include <QPointer>

class AppState;
class PhoneLink;
class PairingQuestion;
class QWidget;

// Asks the user, without blocking anything, whether a phone may pair; answers the link. The first
// question since the user last turned to the application, asked while the user works in another
// program, brings the application forward over the window, with the keyboard; other ones show
// without it (see KeyboardLoan): in front of the application's windows while the user works
// here, and kept there whichever of them the user raises; else with them, never over a window of
// the program the user works in (unshown while one lies in front of the main window), while the
// taskbar asks for attention, and in front once the user turns to the application.
class PairingPrompt : public QObject {
    Q_OBJECT
public:
    PairingPrompt(PhoneLink& link, AppState& state, QWidget* window);
    // A question shown on its own goes with it.
    ~PairingPrompt() override;

    // The question asked now, shown or waiting to be; null while none is. For tests.
    PairingQuestion* question() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ask(const QString& device, const QString& peerAddress);
    void showWithoutKeyboard(PairingQuestion& question);
    // Shows the question in front of the application's windows, and keeps it there.
    void present(PairingQuestion& question);
    // The taskbar asks for attention for the main window while a question waits for the user.
    void askForAttention(bool asking);
    void withdraw();

    PhoneLink& m_link;
    AppState& m_state;
    QPointer<QWidget> m_window;
    QPointer<PairingQuestion> m_question;
    bool m_tookKeyboard = false;
    bool m_waitsUnshown = false; // until the user turns to the application
    bool m_waitsForPopups = false; // until the application's menus and lists close
    bool m_askingForAttention = false;
};
