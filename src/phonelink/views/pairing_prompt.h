#pragma once

#include <QObject>
#include <QPointer>

class PhoneLink;
class PairingQuestion;
class QWidget;

// Asks the user, without blocking anything, whether a phone may pair; answers the link.
class PairingPrompt : public QObject {
    Q_OBJECT
public:
    PairingPrompt(PhoneLink& link, QWidget* window);

private:
    void ask(const QString& device, const QString& peerAddress);
    void withdraw();

    PhoneLink& m_link;
    QPointer<QWidget> m_window;
    QPointer<PairingQuestion> m_question;
};
