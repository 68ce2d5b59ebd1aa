#pragma once

#include <QObject>
#include <QPointer>

class AppState;
class PhoneLink;
class PairingQuestion;
class QWidget;

// Asks the user, without blocking anything, whether a phone may pair; answers the link. The first
// question since the user last turned to the application brings it forward over the window, with
// the keyboard; later ones show in front without it (see KeyboardLoan).
class PairingPrompt : public QObject {
    Q_OBJECT
public:
    PairingPrompt(PhoneLink& link, AppState& state, QWidget* window);
    // A question shown on its own goes with it.
    ~PairingPrompt() override;

private:
    void ask(const QString& device, const QString& peerAddress);
    void withdraw();

    PhoneLink& m_link;
    AppState& m_state;
    QPointer<QWidget> m_window;
    QPointer<PairingQuestion> m_question;
    bool m_tookKeyboard = false;
};
